escreve mudo "sem voz"
