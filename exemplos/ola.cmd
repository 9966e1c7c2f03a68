* ola.cmd: o primeiro script. Cada linha é um comando; uma linha que
* começa com "*" é um comentário, e as linhas em branco não fazem nada.
escreve "Olá! Qual é o seu nome?"
le $nome
* uma resposta vazia (Enter ou Esc) vira "visitante"
se $nome = ""
   seja $nome "visitante"
fim se
escreve "Muito prazer, " $nome "."
* aspas dentro de um texto vão dobradas
escreve "Ele disse ""até logo""."
