* MENU: seta e Enter, uma letra, F1, uma seta lateral que não termina (a escolha
* recomeça onde estava), acima do primeiro item
menu cria 1 10 30 12
menu adiciona "Rádio Um"
menu adiciona "Rádio Dois"
menu adiciona "Rádio Três"
menu adiciona "Rádio Quatro"
seja p 0
menu executa p k t
escreve "1: " p "," k "," t
menu executa p k t
escreve "2: " p "," k "," t
menu executa p k t
escreve "3: " p "," k "," t
seja p "4"
menu executa p k t
escreve "4: " p "," k "," t
seja p 1
menu executa p k t
escreve "5: " p "," k "," t
seja p 1
menu executa p k t
escreve "6: " p "," k "," t "."
menu termina
menu adiciona "x"
