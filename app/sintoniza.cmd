* Sintoniza: procura de rádios da Internet (versão provisória)
escreve "Sintoniza: a procura de rádios ainda está em construção."
termina
