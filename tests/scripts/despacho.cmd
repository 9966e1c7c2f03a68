* Palavras-chave, comentários, rótulos, DEBUG e CMD
escreve "a"
ESCREVE "b"
Escreve "c"
  escreve "com brancos na frente"
*seja x 1
@rotulo
   @rotulo com brancos
escreve
escreve "sem fim de linha "&
escreve "e o fim"
escreve mudo "só escrito"
escreve "v=" 1 "," "dois" x
escreve "a" "b"c
debug
soma $x 1
se 1 = 1 escreve "z"
debug nao
debug N
soma $x 1
debug sim
debug -
escreve "debug desligado"
debug No
cmd "*nada"
cmd "@rotulo"
seja $linha "escreve 5"
cmd $linha
cmd "se 1 = 1 escreve ""cmd com se"""
cmd "cmd ""escreve """"dentro"""""""
seja $x 0
cmd "soma $x 2"
escreve $x
TERMINA mudo
