* Condições: forma comparável, operadores, negação e EM
seja $x ""
se $x = 0 escreve "errado 1"
se $x = "" escreve "vazio igual a vazio"
se 007 = 7 escreve "007 = 7"
se "abc" = "ABC" escreve "abc = ABC"
se "abc" == "ABC" escreve "errado 2"
se "abc" == "abc" escreve "abc == abc"
se "abab" *= "ab" escreve "errado 3"
se "abc" =* "ab" escreve "=* começo"
se "abc" =* "" escreve "errado 4"
se "abc" *=* "" escreve "errado 5"
se "xabcx" *=* "abc" escreve "*=* contém"
se "xabcx" *=* "ABC" escreve "errado 6"
se "abc" *= "bc" escreve "*= fim"
se não 1 = 2 escreve "não"
se nao 1 = 2 escreve "nao"
se NÃO 1 = 1 escreve "errado 7"
se 9 < 10 escreve "9 < 10"
se "9" > "10" escreve "errado 8"
se -5 > -3 escreve "-5 > -3 como texto"
se "" < 0 escreve "vazio < 0"
se 0 <> "" escreve "0 <> vazio"
se "ação" = "AÇÃO" escreve "acentos sem caixa"
se 5 >= 5 escreve "5 >= 5"
se 5 <= 4 escreve "errado 9"
se 4 <= 5 escreve "4 <= 5"
se 0000000000000000000001 = 1 escreve "22 dígitos = 1"
se 1000000000000000000000 = 0 escreve "22 dígitos: só os 21 últimos"
se 12345678901234567890123 > 99 escreve "23 dígitos > 99"
se "ab" < "abc" escreve "prefixo é menor"
se "B" > "a" escreve "B > a"
se " 1" = 1 escreve "errado 10"
seja i 3
se (i*2) = 6 escreve "expressão = 6"
se i=3 escreve "sem brancos"
* EM
lista [l] cria
lista [l] adiciona "x"
lista [l] adiciona "007"
se "X" em [l] escreve "X em l"
se 7 EM [l] escreve "7 em l"
se "y" em [l] escreve "errado 11"
se não "x" em [l] escreve "algum diferente de x"
se "x"em[l] escreve "em colado"
lista [u] cria
lista [u] adiciona "x"
se não "x" em [u] escreve "errado 12"
lista [vazia] cria
se "x" em [vazia] escreve "errado 13"
se não "x" em [vazia] escreve "errado 14"
* ENQUANTO com condição
seja i 0
enquanto i < 3
  soma i 1
fim enquanto
escreve "i=" i
