* EXECUTA com três "&": a saída do programa chega por LE CONSOLE, sem esperar
dir troca "c:\"
abre #1 "c:\saida.sh" &
* as linhas terminam em CR LF: o "#" do fim deixa o CR num comentário
escreve #1 "printf 'um\ndois\n' #"
fecha #1
le console c
escreve "[" c "]"
executa "sh c:\saida.sh" &&&
chama @esperaSaida
escreve mudo c "|"
espera ms 100
le console c
escreve "[" c "]"
* só a saída de erros: uma linha com um fim de linha
abre #1 "c:\erro.sh" &
escreve #1 "echo falhou >&2 #"
fecha #1
executa "sh c:\erro.sh" &&&
chama @esperaSaida
escreve mudo c "|"
* o programa iniciado sabe como o console aparece
abre #1 "c:\console.sh" &
escreve #1 "echo $SINTONIZA_CONSOLE #"
fecha #1
executa "sh c:\console.sh" &&&
chama @esperaSaida
escreve mudo c "|"
* EXISTEPROG acha o programa escondido que roda, sem olhar a caixa
abre #1 "c:\dorme.sh" &
escreve #1 "cp /bin/sleep dorminhoco && exec ./dorminhoco 2 #"
fecha #1
existeprog "c:\dorminhoco" v
escreve "antes=" v
executa "sh c:\dorme.sh" &&
seja v 0
seja n 0
enquanto v = 0
espera ms 20
existeprog "DORMINHOCO" v
soma n 1
se n = 200 seja v "nunca"
fim enquanto
escreve "v=" v
existeprog "c:\dorminhoco" w
escreve "w=" w
existeprog "programa-que-nao-existe" x
escreve "x=" x
* sem "&" EXECUTA espera o programa mostrado (sem tela gráfica ele usa o
* terminal até terminar); programa entre aspas, parâmetro com brancos
dir cria "c:\windows"
abre #1 "c:\windows\Ouvira.ini" &
escreve #1 "[OUVIRA]"
escreve #1 "TEMPOESPERAPROGVOLTAR=0"
fecha #1
dir cria "c:\meus programas"
abre #1 "c:\meus programas\grava.sh" &
escreve #1 "sleep 0.3; echo $1 > gravado.txt #"
fecha #1
executa """z:\bin\sh"" ""c:\meus programas\grava.sh"" feito"
abre #1 "c:\gravado.txt"
le #1 g
fecha #1
escreve "g=" g
* um programa que não existe faz EXECUTA falhar
executa "programa-que-nao-existe" &
termina

@esperaSaida
seja c ""
seja n 0
enquanto c = ""
espera ms 20
le console c
soma n 1
se n = 200 seja c "nada"
fim enquanto
retorna
