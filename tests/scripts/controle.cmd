* Controle de fluxo: blocos SE, SENÃO, laços, saltos e chamadas
seja a 1
se a = 2
  escreve "errado 1"
  se 1 = 1
    escreve "errado 2"
  senão
    escreve "errado 3"
  fim se
  escreve "errado 4"
fim se
escreve "depois do bloco falso"
se a = 1
  escreve "verdade"
senão
  se 1 = 1
    escreve "errado 5"
  fim se
  escreve "SENÃO para no primeiro FIM SE"
fim se
se a = 2
  escreve "errado 6"
senao
  escreve "ramo senao"
fim se
se a = 2
  se 1 = 1 escreve "errado 7"
senão
  escreve "SE de uma linha não conta"
FIM  se
* um SE aninhado cuja condição não avalia não abre bloco
se a = 2
  se (1/0) = 1
  fim se
  escreve "depois do primeiro FIM SE"
fim se
* ... e a avaliação depende do estado: em cada rodada um alvo diferente
seja $v ""
repete k 2
  se a = 2
    se ($v) = 1
    fim se
    escreve "rodada " k
  fim se
  seja $v 1
fim repete
se a = 2
  fim se *x
  escreve "errado 8"
fim se
se 1 = 1 se a = 2
escreve "errado 14"
fim se
* ENQUANTO e REPETE
seja i 0
enquanto i < 3
  soma i 1
  escreve "i=" i
fim enquanto
enquanto 1 = 2
  escreve "errado 9"
fim enquanto
seja i 0
enquanto i < 2
  soma i 1
  repete r 2
    escreve i "-" r
  fim repete
fim enquanto
repete r 3
fim repete
escreve "r=" r
repete r 0
  escreve "errado 10"
fim repete
escreve "r=" r
repete r -5
fim repete
escreve "r=" r
seja $lim 5
repete q $lim
  seja $lim 2
fim repete
escreve "q=" q
* saltos e chamadas
desvia @pula
escreve "errado 11"
@pula
seja $alvo "sub"
chama $alvo
chama @SUB
se 1 = 1 chama @sub
escreve "depois das chamadas"
seja $n 0
chama @rec
escreve "profundidade " $n
desvia @fim
@sub
escreve "em sub"
retorna
@rec
soma $n 1
se $n < 20 chama @rec
retorna
  @fim
escreve "errado 12"
@FIM
escreve "no fim"
termina agora
escreve "errado 13"
