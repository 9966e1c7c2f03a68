escreve "começo"
* script salvo em UTF-8 com a marca de ordem de bytes
escreve "fim"
