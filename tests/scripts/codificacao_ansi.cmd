* Script salvo em Windows-1252 com fins de linha CR LF
seja $t "ação"
se $t = "AÇÃO"
  escreve "acentos: " $t
senão
  escreve "errado"
fim se
seja n tamanho $t
escreve n
