* arquivos.cmd: uma lista, um arquivo escrito e lido linha a linha até o fim.
lista [frutas] cria
lista [frutas] adiciona "banana"
lista [frutas] adiciona "caju"
lista [frutas] adiciona "manga"
lista [frutas] tamanho n
escreve "A lista tem " n " frutas."
se "CAJU" em [frutas] escreve "Tem caju."
* "&" no fim: REMOVE não falha quando o arquivo não existe, ABRE acrescenta
remove "c:\frutas.txt" &
abre #1 "c:\frutas.txt" &
seja i 0
enquanto i < n
   lista [frutas] item i f
   escreve #1 f
   seja i (i + 1)
fim enquanto
fecha #1
abre #1 "c:\frutas.txt"
@proxima
le #1 f
* CHECA dá 1 no fim do arquivo
checa s
se s <> 0 desvia @fim
escreve "Lido: " f
desvia @proxima
@fim
fecha #1
escreve "Fim do arquivo."
