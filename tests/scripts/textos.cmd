* SEJA e funções de valor; comandos de texto e aritmética
seja $e "Mostrando 1 - 22 de 47 resultados"
seja p pos " de " $e
seja t pos "resultados" $e
seja z pos "" $e
seja y pos "nada" $e
escreve p " " t " " z " " y
seja x palavra 2 "um  dois tres"
escreve "[" x "]"
seja x palavra 5 "um  dois tres"
escreve "[" x "]"
seja x palavra 1 " um"
escreve "[" x "]"
seja x palavra 3 "a b"
escreve "[" x "]"
seja x chr "#65"
seja y chr "010#65"
seja z chr "#0#72"
seja w chr "65"
seja v chr "#321"
seja u chr "#"
escreve "[" x y z w v u "]"
seja x asc "AB"
seja y asc "A"
seja z asc "é"
escreve "[" x "] " y " " z
seja x = "a"
seja y "a"
se x == y escreve "= opcional"
seja t tamanho "abcd"
seja m maiusc "ação é ÿ"
seja s trim "  a b  "
escreve t " " m " [" s "]"
seja c crlf
seja n tamanho c
escreve "crlf " n
seja $p params
escreve "params: " $p
seja d data
seja n tamanho d
copia b d 3 3
copia f d 6 6
escreve "data " n b f
seja h hora
seja n tamanho h
copia b h 3 3
escreve "hora " n b
lista [dias] cria
lista [dias] adiciona "Domingo"
lista [dias] adiciona "Segunda"
lista [dias] adiciona "Terça"
lista [dias] adiciona "Quarta"
lista [dias] adiciona "Quinta"
lista [dias] adiciona "Sexta"
lista [dias] adiciona "Sábado"
seja $dia dia
se $dia em [dias] escreve "dia da semana"
seja t tempo
se t >= 0 se t < 1000 escreve "tempo desde o começo"
seja r rand 100
seja s rand 100
seja t rand 100
seja u rand 6
seja v rand 0
escreve "rand " r " " s " " t " " u " " v
* SOMA no número do fim do texto
seja $a "item9"
soma $a 1
seja $b ""
soma $b 5
seja $c "abc"
soma $c 1
seja $d "x-5"
soma $d 1
seja $e "a-"
soma $e 3
seja $f "007"
soma $f 1
seja $g 2147483647
soma $g 1
seja $h "v1.9"
soma $h -10
escreve $a " " $b " " $c " " $d " " $e " " $f " " $g " " $h
soma $escritos 1 e o resto é ignorado
escreve $escritos
* SUBTRAI, MULTIPLICA, DIVIDE
seja $x 10
subtrai $x 3
seja m 6
multiplica m -7
seja $total 47
divide $total 22
seja n -7
divide n 2
seja w 65536
multiplica w 65536
seja s -2147483648
subtrai s 1
seja h "$10"
subtrai h 1
escreve $x " " m " " $total " " n " " w " " s " " h
* CONCATENA, COPIA, DELETA
seja $recurso "pagina"
seja $pagina_atual 2
concatena $recurso $pagina_atual
concatena $recurso "&x"
escreve $recurso
seja m "abcdef"
seja p 3
seja t 6
copia x m p t
copia y m 0 2
copia z m 5 4
copia w m " 2 " " 3"
copia v m 4 99
copia u m 7 9
copia m m p t
escreve x " " y " [" z "] " w " " v " [" u "] " m
seja x "abcdef"
deleta x 2 3
seja y "abcdef"
deleta y 9 1
seja z "abcdef"
deleta z 0 2
seja w "abcdef"
deleta w 5 100
seja v "abcdef"
deleta v 2 0
escreve x " " y " " z " " w " " v
* SUBSTITUI da direita para a esquerda
seja $s "rock%20nacional"
substitui $s "%20" "+"
seja $t "a/b/c"
substitui $t "/" " "
seja a "aab"
substitui a "ab" "b"
seja b "ab"
substitui b "" "-"
seja c "aaa"
substitui c "a" "aa"
seja d "ABC"
substitui d "b" "x"
seja e "ababab"
substitui e "aba" "X"
escreve $s " " $t " " a " " b " " c " " d " " e
* ANSI e UTF-8
seja u "ã"
ansiparautf8 u
seja n tamanho u
escreve n " " u
utf8paraansi u
escreve u
seja $nome "Rádio"
utf8paraansi $nome
escreve "[" $nome "]"
seja $a "abc"
utf8paraansi $a
escreve $a
randomiza
seja r rand 10
se r < 10 se r >= 0 escreve "randomiza"
