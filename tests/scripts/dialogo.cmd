* LE de uma tecla: o caractere, o código de controle, a tecla estendida
le mudo o &
escreve "o=" o
le mudo p &
escreve "p=" p
le mudo q &
escreve "q=" q
le tecla k
escreve "k=" k
* linha falada, senha, Esc dá vazio
le x
escreve "x=" x
le senha s
escreve "s=" s
le $abuscar
escreve "b=[" $abuscar "]"
le
* EDITA continua o valor atual; Esc dá vazio
seja e "abc"
le edita e
escreve
escreve "e=" e
le edita e
escreve
escreve "e=[" e "]"
le &
* fala, soletra, bipes e sons (vistos no registro)
fala "oi " "mundo"
soletra "ab"
escreve
bipa
bipa 1
fala
mensagem "c:\som\ok"
mensagem "c:\som\fim.wav"
alarme 440 30
espera ms 20
espera 0
espera 0 "nenhuma janela"
checa c
escreve "c=" c
titulo "Meu título"
escreve "fim"
