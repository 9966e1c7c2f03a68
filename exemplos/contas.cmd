* contas.cmd: repetições, contas entre parênteses, condições e sub-rotinas.
repete i 3
   seja q (i * i + 1)
   escreve i " vezes " i " mais um: " q
fim repete
seja n 10
enquanto n > 2
   seja n (n - 3)
fim enquanto
escreve "n parou em " n
se n = 1
   escreve "n vale um"
senão
   escreve "n vale outra coisa"
fim se
chama @traco
seja $nome "Sintoniza"
seja t tamanho $nome
escreve $nome " tem " t " letras"
chama @traco
termina mudo

* as sub-rotinas ficam depois do fim; o rótulo começa na primeira coluna
@traco
escreve "----------"
retorna
