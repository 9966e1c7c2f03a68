* Listas
lista [a] cria
lista [a] adiciona "x"
lista [a] adiciona "y"
lista [a] adiciona "x"
lista [a] tamanho n
lista [a] item 1 v
lista [a] item 0 w
escreve n " " v " " w
lista [a] deleta "X"
lista [a] tamanho n
lista [a] item 0 v
lista [a] item 1 w
escreve n " " v " " w
lista [A] cria
lista [A] tamanho n
escreve "[A] tem " n
lista  [a]   ADICIONA   "Ção"
lista [a] deleta "ÇÃO"
lista [a] tamanho n
escreve "sem caixa nos acentos: " n
lista [a] apaga
lista [a] cria
lista [a] tamanho n
escreve "recriada: " n
lista []] cria
lista []] adiciona 5
lista []] item 0 v
escreve "nome ]: " v
lista [x y] cria
lista [x y] adiciona (2*3) e o resto é ignorado
lista [x y] item 0 v
escreve "nome com branco: " v
lista [x y] tamanho n resto ignorado
escreve n
* vinte listas ao mesmo tempo; APAGA libera a vaga
lista [a] apaga
lista [A] apaga
lista []] apaga
lista [x y] apaga
repete i 20
  seja $c "lista [l"
  concatena $c i
  concatena $c "] cria"
  cmd $c
fim repete
lista [l7] apaga
lista [nova] cria
escreve "vaga reaproveitada"
