seja $arq "c:\teste.txt"
abre #1 $arq &
escreve #1 "linha um"
escreve #1 "1. "&
escreve #1 "dois"
escreve #1
fecha #1
tamarq $arq t
escreve "tam " t
abre #2 $arq
enquanto 1 = 1
le #2 x
checa s
escreve s ":" x "|"
se s = 1 desvia @fim
fim enquanto
@fim
fecha #2
le #2 y
checa s
escreve "fechado " s
remove "c:\nada.txt" &
replica $arq "c:\copia.txt"
tamarq "c:\copia.txt" t
escreve "copia " t
dir cria "c:\Pasta"
abre #3 "c:\pasta\B.txt" &
fecha #3
abre #3 "c:\pasta\a.TXT" &
fecha #3
dir cria "c:\pasta\sub"
busca x dir "c:\pasta\*"
escreve x
enquanto x <> ""
busca x dir proximo
escreve "d " x
fim enquanto
busca x "c:\PASTA\*.txt"
escreve x
busca x proximo
escreve x
busca x proximo
escreve "[" x "]"
dir troca "c:\pasta"
busca x
escreve x
tamarq "naoexiste.txt" t
escreve t
renomeia "a.txt" "c.txt"
busca x "*"
escreve x
* "*.*" aceita nomes sem ponto; "?" casa um caractere
abre #4 "semponto" &
fecha #4
busca x "*.*"
escreve x
busca x proximo
escreve x
busca x "?.TXT"
escreve x
* um arquivo oculto não aparece; um canal reaberto fecha o anterior
abre #5 ".oculto" &
fecha #5
busca x "*"
enquanto x <> ""
escreve "- " x
busca x proximo
fim enquanto
abre #6 "c.txt" &
abre #6 "c.txt" &
escreve #6 "x"
fecha #6
tamarq "c.txt" t
escreve t
busca x "c:\nada\*"
escreve "[" x "]"
busca x fim
escreve x
