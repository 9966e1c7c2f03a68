* Operandos, variáveis e aritmética entre parênteses
seja x 5
seja $x 6
escreve x " " $x
seja $Total 1
escreve $TOTAL " " $total
escreve "[" $novo "]"
seja a 1
seja b 2
seja c 3
escreve abc
seja p """"
escreve "[" p "]"
seja p """>"
escreve "[" p "]"
seja p ""
escreve "[" p "]"
escreve 007 " " -12 " " -
seja $versao "2020.1"
escreve "versão "$versao
escreve    "aparado"   
* aritmética
seja $encontradas 47
seja $resto 44
seja $resto ($encontradas-$resto)
escreve $resto
escreve ($encontradas -22)
escreve (7/2) " " (-7/2) " " (2+3*4) " " ((2+3)*4) " " (--5)
escreve (2*) " " (2+) " " (2*-)
escreve ( 1 + 2 ) (10-2-3) (2*3*4/5)
escreve (2147483647+1) " " (65536*65536) " " (4294967297) " " (-2147483647-1)
seja n 4
seja $v2 3
escreve (n*n) " " ($v2*2) " " (N+$V2)
seja x " 7"
escreve (x+1)
seja x "$10"
escreve (x+1) " " (x-16)
escreve "não fechada
