*****************************************************************
* Sintoniza - programa para buscar rádios;
* Versão 2020.1 em 27/05/2020;
*
* Procura rádios no diretório de rádios da Internet, encontra o
* endereço de transmissão de cada uma, escreve um relatório e, se
* o usuário pedir, um arquivo m3u por rádio encontrada.
*
* O diretório ($diretorio: SITE, o site de rádios, ou ABERTO, o
* diretório aberto de rádios), o endereço do site ($site) e o seu nome
* de domínio ($dominio) vêm das configurações, entregues ao script na
* partida. Sem diretório escolhido, vale o site quando há um endereço
* e o diretório aberto quando não há.
*****************************************************************
seja $versao "2020.1"
seja $diretorio maiusc $diretorio
se $diretorio = "" se $site <> "" seja $diretorio "SITE"
se $diretorio <> "SITE" seja $diretorio "ABERTO"
se $diretorio = "SITE" se $site = "" desvia @semsite
*
*****************************************************************
* uma pesquisa
*****************************************************************
@inicio
seja $pagina_atual 0
seja $escritos 0
seja $fontes_encontradas 0
seja $fontes_nao_encontradas 0
seja $lista_anterior ""
seja $txt_temp "c:\sintoniza\temp\radios.txt"
remove $txt_temp &
* cada arquivo é gravado com o nome seguido de ".novo" e só toma o lugar do
* antigo depois de fechado inteiro: um disco cheio não estraga o anterior
seja $txt_novo "c:\sintoniza\temp\radios.txt.novo"
remove $txt_novo &
seja $falha_gravacao ""
chama @entrada
chama @pesquisa
* uma pesquisa do diretório aberto que falhou já disse por quê
se $erro <> "" desvia @inicio
se $encontradas = 0
* uma pesquisa com filtros (lugar, país, formato) diz quais valeram
   se $nada_com_filtro <> "" escreve $nada_com_filtro
   se $nada_com_filtro = "" escreve mudo "Nenhum resultado foi encontrado."
   se $nada_com_filtro = "" mensagem "c:\sintoniza\som\nenhum_resultado_foi_encontrado"
   desvia @inicio
fim se
escreve mudo $encontradas " resultados encontrados"
mensagem "c:\sintoniza\som\numero_de_resultados_encontrados"
fala $encontradas
seja $total_encontradas $encontradas
escreve mudo
escreve mudo "Aguarde o processamento das informações."
mensagem "c:\sintoniza\som\aguarde_o_processamento_das_informacoes"
chama @processa
se $falha_gravacao <> ""
   escreve $falha_gravacao
   desvia @inicio
fim se
se $total_encontradas = 0
   escreve mudo "Nenhum resultado foi encontrado."
   mensagem "c:\sintoniza\som\nenhum_resultado_foi_encontrado"
   desvia @inicio
fim se
escreve mudo "Pronto."
mensagem "c:\sintoniza\som\pronto"
escreve mudo
@quergerarm3u
escreve mudo "Deseja gerar m3u das rádios encontradas?"
mensagem "c:\sintoniza\som\deseja_gerar_m3u_das_radios_encontradas"
le mudo o &
se o = "s"
   escreve mudo "Aguarde."
   mensagem "c:\sintoniza\som\aguarde"
   dir cria "c:\sintoniza\m3u" &
   dir troca "c:\sintoniza\m3u" &
   chama @geram3u
   se $m3u_falhas = 0
      escreve mudo "Ok"
      mensagem "c:\sintoniza\som\ok"
   fim se
   se $m3u_falhas > 0 se $m3u_falhas = $m3u_total escreve "Não foi possível gravar as playlists."
   se $m3u_falhas > 0 se $m3u_falhas < $m3u_total escreve "Não foi possível gravar " $m3u_falhas " das " $m3u_total " playlists."
senão
   se o <> "n" desvia @quergerarm3u
fim se
escreve mudo "Mostrando resultado."
mensagem "c:\sintoniza\som\mostrando_resultado"
chama @exibe_informacoes
desvia @inicio
*
*****************************************************************
* apresentação do programa
*****************************************************************
@entrada
dir troca "c:\sintoniza"
escreve mudo "Sintoniza - versão " $versao
mensagem "c:\sintoniza\som\sintonizador_versao"
fala $versao
escreve mudo
retorna
*
*****************************************************************
* lê o que procurar e traz a primeira página de resultados
*****************************************************************
@pesquisa
escreve mudo "Entre com os dados para a pesquisa de rádios:"
mensagem "c:\sintoniza\som\entre_com_os_dados_para_a_pesquisa_de_radios"
seja $erro ""
seja $nada_com_filtro ""
le $abuscar
se $abuscar = ""
   escreve mudo "Até logo."
   mensagem "c:\sintoniza\som\ate_logo"
   termina mudo
fim se
seja $suapesquisa $abuscar
escreve mudo
escreve mudo "Aguarde."
mensagem "c:\sintoniza\som\aguarde"
se $diretorio = "ABERTO" desvia @pesquisa_aberta
ansiparautf8 $abuscar
http $abuscar
substitui $abuscar "%20" "+"
seja $baseurl "https://"
concatena $baseurl $site
concatena $baseurl "/busca?q="
seja $filtro "&qfilter=completo"
seja $recurso $baseurl
concatena $recurso $abuscar
concatena $recurso $filtro
seja $recurso_cp $recurso
seja $arqtemp "temp\radios.html"
@acao_traz_pesquisa
remove $arqtemp &
trazdarede $recurso $arqtemp 0 "navira" "" x
se x <> 0
   escreve mudo "Erro ao realizar a pesquisa."
   escreve mudo "Verifique sua conexão com a internet."
   mensagem "c:\sintoniza\som\erro_ao_realizar_a_pesquisa_verifique_sua_conexao_com_a_internet"
   espera 5
   termina mudo 4
fim se
se $pagina_atual > 0 retorna
abre #1 $arqtemp
le #1 l
checa c
enquanto c = 0
   se l *=* ">Mostrando " desvia @achouresultado
   le #1 l
   checa c
fim enquanto
escreve "Erro no aplicativo sintoniza."
escreve "Não foi possível obter o valor da variável $encontradas."
escreve "Encerrando..."
espera 5
fecha #1
termina mudo 5
@achouresultado
fecha #1
* o número fica entre " de " e "resultados": "Mostrando 1 - 22 de 47 resultados"
seja p pos " de " l
seja t pos "resultados" l
soma p 4
subtrai t 2
copia $encontradas l p t
* "1.234" é mil duzentos e trinta e quatro
substitui $encontradas "." ""
retorna
*
*****************************************************************
* no diretório aberto, a pesquisa traz a lista de rádios pronta,
* seis linhas por rádio, como no relatório
*****************************************************************
@pesquisa_aberta
radios pesquisa $suapesquisa $txt_temp $encontradas $erro $nada_com_filtro
se $erro <> "" escreve $erro
retorna
*
*****************************************************************
* processa todas as páginas e resolve as transmissões
*****************************************************************
@processa
se $diretorio = "ABERTO"
   chama @relatorio_aberto
   retorna
fim se
chama @acao_definir_total_paginas
chama @acao_tratar_dados_radios
* o total é o que as páginas de fato trouxeram
seja $total_encontradas $escritos
se $falha_gravacao <> "" retorna
remove $txt_temp &
renomeia $txt_novo $txt_temp &
se $escritos > 0 chama @obtem_fonte
retorna
*
*****************************************************************
* quantas páginas seguem a primeira (22 rádios por página)
*****************************************************************
@acao_definir_total_paginas
seja $total_paginas 1
se $encontradas > 22
   seja $total_paginas $encontradas
   divide $total_paginas 22
   seja $resto $total_paginas
   multiplica $resto 22
   seja $resto ($encontradas-$resto)
   se $resto > 0 soma $total_paginas 1
   subtrai $total_paginas 1
fim se
retorna
*
*****************************************************************
* tira nome, cidade, gêneros e página do player de cada rádio
*****************************************************************
@acao_tratar_dados_radios
abre #1 $arqtemp
seja m ""
le #1 l
checa c
enquanto c = 0
   concatena m l
   le #1 l
   checa c
fim enquanto
fecha #1
seja t tamanho m
seja p pos "panel-body" m
copia m m p t
seja p pos "resultados-sidebar" m
copia m m 1 p
* uma página igual à anterior não traz rádio nova
se m == $lista_anterior retorna
seja $lista_anterior m
abre #2 $txt_novo &
se $encontradas > 22
   seja n 22
   subtrai $encontradas 22
senão
   seja n $encontradas
fim se
repete r n
   seja t tamanho m
*  nome: depois de alt=" até a próxima aspa; sem ele, a página acabou
   seja p pos "alt=" m
   se p = 0 desvia @fim_da_pagina
   soma p 5
   copia m m p t
   seja p pos """" m
   subtrai p 1
   copia $nomeradio m 1 p
*  cidade: depois do marcador de localização, entre "> e <
   seja p pos "localizacao"" href=" m
   copia m m p t
   seja p pos """>" m
   soma p 2
   copia m m p t
   seja p pos "<" m
   subtrai p 1
   copia $localradio m 1 p
*  gêneros: os links de segmento antes da próxima rádio
   seja $segmentoradio ""
   seja p pos "alt=" m
   se p = 0 seja p tamanho m
   subtrai p 1
   copia s m 1 p
   seja g pos "/radio/segmento" s
   enquanto g > 0
      seja t tamanho s
      copia s s g t
      seja p pos """>" s
      soma p 2
      copia s s p t
      seja p pos "<" s
      subtrai p 1
      copia z s 1 p
      se $segmentoradio <> "" concatena $segmentoradio ", "
      concatena $segmentoradio z
      seja g pos "/radio/segmento" s
   fim enquanto
*  página do player: o link do botão, do qual fica só o fim
   seja t tamanho m
   seja p pos "btn-primary"" href=" m
   soma p 19
   copia m m p t
   seja p pos """" m
   subtrai p 1
   copia $urlradio m 1 p
   seja p pos "/" $urlradio
   enquanto p > 0
      deleta $urlradio 1 p
      seja p pos "/" $urlradio
   fim enquanto
   seja z "http://"
   concatena z $site
   concatena z "/play/"
   concatena z $urlradio
   seja $urlradio z
*  nada de caracteres de controle do site no relatório nem nos nomes
   utf8paraansi $nomeradio
   limpa $nomeradio
   utf8paraansi $localradio
   limpa $localradio
   utf8paraansi $segmentoradio
   limpa $segmentoradio
   limpa $urlradio
   escreve #2
   soma $escritos 1
   escreve #2 $escritos ". "&
   escreve #2 $nomeradio
   escreve #2 $localradio
   escreve #2 $segmentoradio
   escreve #2 $urlradio
fim repete
@fim_da_pagina
fecha #2 &
checa c
se c <> 0
   seja $falha_gravacao "Não foi possível gravar a lista de rádios. Verifique se há espaço no disco."
   retorna
fim se
se $total_encontradas <= 22 retorna
* uma página sem rádio nenhuma encerra a pesquisa
se r = 1 retorna
soma $pagina_atual 1
se $pagina_atual > $total_paginas retorna
* no máximo 50 páginas (1100 rádios) por pesquisa
se $pagina_atual >= 50 retorna
seja $recurso $recurso_cp
concatena $recurso "&pg="
concatena $recurso $pagina_atual
bipa
chama @acao_traz_pesquisa
desvia @acao_tratar_dados_radios
*
*****************************************************************
* escreve o relatório, buscando a transmissão de cada rádio
*****************************************************************
@obtem_fonte
chama @abre_relatorio
abre #1 $txt_temp
le #1 l
checa c
enquanto c = 0
   escreve #3 l
   le #1 l
   escreve #3 l
   le #1 l
   escreve #3 l
   le #1 l
   escreve #3 l
   le #1 $urlradio
   chama @traz_fonte
   escreve #3 $sinal
   escreve #3 $urlradio
   checa e
   bipa 1
   le #1 l
   checa c
*  o relatório que não se grava não espera as outras rádios
   se e <> 0 seja c 1
fim enquanto
fecha #1
chama @rodape
retorna
*
*****************************************************************
* o relatório do diretório aberto: a lista já traz tudo
*****************************************************************
@relatorio_aberto
chama @abre_relatorio
abre #1 $txt_temp
le #1 l
checa c
enquanto c = 0
   escreve #3 l
   repete r 3
      le #1 l
      escreve #3 l
   fim repete
   le #1 $sinal
   escreve #3 $sinal
   le #1 l
   escreve #3 l
   checa e
   se $sinal = "+" soma $fontes_encontradas 1
   le #1 l
   checa c
   se e <> 0 seja c 1
fim enquanto
fecha #1
chama @rodape
retorna
*
*****************************************************************
* rodapé do relatório: quantas transmissões foram achadas
*****************************************************************
@rodape
escreve #3 "-----------------------------------------------------------------------"
escreve #3 "Streamings encontrados: " $fontes_encontradas ", num total de " $total_encontradas
seja $resolvidos $fontes_encontradas
multiplica $resolvidos 100
divide $resolvidos $total_encontradas
escreve #3 $resolvidos "% resolvido"
fecha #3 &
checa c
se c = 0
   remove $informacoes &
   renomeia $info_novo $informacoes &
   tamarq $info_novo c
fim se
* sobrou o novo: o relatório não foi gravado, o anterior fica como estava
se c >= 0
   remove $info_novo &
   seja $falha_gravacao "Não foi possível gravar o relatório. Verifique se há espaço no disco."
fim se
retorna
*
@abre_relatorio
seja $informacoes "c:\sintoniza\temp\radios.info"
seja $info_novo "c:\sintoniza\temp\radios.info.novo"
remove $info_novo &
abre #3 $info_novo &
chama @apresentacao
retorna
*
*****************************************************************
* traz a página do player e procura o endereço da transmissão
*****************************************************************
@traz_fonte
seja $sinal "-"
seja $fontetemp "c:\sintoniza\temp\fonte.temp"
remove $fontetemp &
trazdarede $urlradio $fontetemp 0 "navira" "" x
* uma página que não veio conta como transmissão não encontrada
se x <> 0
   soma $fontes_nao_encontradas 1
   retorna
fim se
abre #4 $fontetemp
le #4 z
checa c
enquanto c = 0
   se z *=* "src:  """ desvia @achou_fonte
   le #4 z
   checa c
fim enquanto
fecha #4
soma $fontes_nao_encontradas 1
retorna
@achou_fonte
fecha #4
seja p pos "src:  """ z
soma p 7
seja t tamanho z
copia z z p t
seja p pos """" z
subtrai p 1
copia $urlradio z 1 p
limpa $urlradio
seja $sinal "+"
soma $fontes_encontradas 1
retorna
*
*****************************************************************
* cabeçalho do relatório
*****************************************************************
@apresentacao
escreve #3 "Sintoniza - dados encontrados na pesquisa por " $suapesquisa
escreve #3
escreve #3 "Modelo do documento:"
escreve #3 "Nome da rádio"
escreve #3 "Cidade"
escreve #3 "Gênero (havendo vários, são escritos na mesma linha, separados por vírgula)"
escreve #3 "+ indicando que o streaming foi encontrado ou - indicando que não foi"
se $diretorio = "ABERTO"
   escreve #3 "Se o streaming foi encontrado, escreve. Senão, escreve a página da rádio"
senão
   escreve #3 "Se o streaming foi encontrado, escreve. Senão, escreve o link do player do " $dominio
fim se
escreve #3 "------------------------------------------------------------------------------"
retorna
*
*****************************************************************
* um m3u por rádio cuja transmissão foi encontrada
*****************************************************************
@geram3u
seja $m3u_total 0
seja $m3u_falhas 0
* os nomes já gravados nesta pesquisa: a segunda rádio de mesmo nome e
* cidade ganha o seu próprio arquivo
lista [m3u] cria
* um arquivo vazio, de onde REPLICA cria cada playlist sem que uma pasta
* em que não se grava encerre o programa
seja $vazio "c:\sintoniza\temp\vazio.novo"
remove $vazio &
abre #2 $vazio &
fecha #2 &
abre #1 $informacoes
repete r 10
   le #1 l
fim repete
le #1 l
checa c
enquanto c = 0
   le #1 $cidadem3u
   le #1 s
   le #1 $sinal
   le #1 $urlradio
   se $sinal = "+" chama @criam3u
   le #1 l
   le #1 l
   checa c
fim enquanto
fecha #1
lista [m3u] apaga
remove $vazio &
retorna
*
@criam3u
soma $m3u_total 1
seja p pos ". " l
soma p 2
seja t tamanho l
copia $nomem3u l p t
* a pasta da pesquisa, sem os caracteres que um nome de pasta não aceita
seja $pastam3u $suapesquisa
substitui $pastam3u "\" " "
substitui $pastam3u "/" " "
substitui $pastam3u ":" " "
substitui $pastam3u "*" " "
substitui $pastam3u "?" " "
substitui $pastam3u """" " "
substitui $pastam3u "<" " "
substitui $pastam3u ">" " "
substitui $pastam3u "|" " "
* só pontos e brancos sairiam da pasta m3u ("..")
seja z $pastam3u
substitui z "." ""
substitui z " " ""
se z = "" seja $pastam3u "pesquisa"
seja $dirm3u "c:\sintoniza\m3u\"
concatena $dirm3u $pastam3u
busca b dir $dirm3u
se b = "" dir cria $dirm3u &
* nome e cidade sem os caracteres que um nome de arquivo não aceita
seja n $nomem3u
substitui n "\" " "
substitui n "/" " "
substitui n ":" " "
substitui n "*" " "
substitui n "?" " "
substitui n """" " "
substitui n "<" " "
substitui n ">" " "
substitui n "|" " "
seja z $cidadem3u
substitui z "\" " "
substitui z "/" " "
substitui z ":" " "
substitui z "*" " "
substitui z "?" " "
substitui z """" " "
substitui z "<" " "
substitui z ">" " "
substitui z "|" " "
seja $basem3u $dirm3u
concatena $basem3u "\"
concatena $basem3u n
concatena $basem3u " - "
concatena $basem3u z
seja $arqm3u $basem3u
concatena $arqm3u ".m3u"
seja x maiusc $arqm3u
seja k 1
enquanto x em [m3u]
   soma k 1
   seja $arqm3u $basem3u
   concatena $arqm3u " ("
   concatena $arqm3u k
   concatena $arqm3u ").m3u"
   seja x maiusc $arqm3u
fim enquanto
lista [m3u] adiciona x
seja $m3u_novo $arqm3u
concatena $m3u_novo ".novo"
replica $vazio $m3u_novo &
tamarq $m3u_novo t
se t <> 0
   soma $m3u_falhas 1
   retorna
fim se
abre #2 $m3u_novo &
escreve #2 $urlradio
fecha #2 &
checa c
se c <> 0
   remove $m3u_novo &
   soma $m3u_falhas 1
   retorna
fim se
remove $arqm3u &
renomeia $m3u_novo $arqm3u &
tamarq $m3u_novo t
se t >= 0
   remove $m3u_novo &
   soma $m3u_falhas 1
fim se
retorna
*
*****************************************************************
* mostra o relatório no editor e espera a volta do usuário
*****************************************************************
@exibe_informacoes
seja $progleitor "c:\ovbase\redato.exe /L "
concatena $progleitor $informacoes
executa $progleitor
retorna
*
*****************************************************************
* sem o endereço do diretório de rádios não há o que pesquisar
*****************************************************************
@semsite
escreve "O endereço do diretório de rádios não está configurado."
escreve "Defina a chave SITE na seção SINTONIZA do arquivo Ouvira.ini,"
escreve "por exemplo em " $arqconfig ":"
escreve mudo "[SINTONIZA]"
escreve mudo "SITE=nome.do.site"
escreve mudo "DOMINIO=nome.do.site"
termina mudo 3
