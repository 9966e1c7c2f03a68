* O que é falado: ESCREVE (menos MUDO), mensagens, eco de DEBUG e o relatório
escreve "olá"
escreve mudo "calado"
escreve "sem " "espaço"&
escreve ""
debug
escreve "x"
debug N
fooo
