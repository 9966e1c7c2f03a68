// gravacao: gravar a estação que toca. Os bytes da própria transmissão (sem
// os metadados ICY, sem decodificar de novo; uma rádio HLS vira o áudio que
// ela leva, AAC em ADTS ou MP3) são copiados de dentro do tocador que já
// toca para $XDG_MUSIC_DIR/Sintoniza/NOME AAAA-MM-DD HHhMM.EXT, sem segunda
// conexão. A gravação termina com terminaGravacao, com a rádio que para
// (outra estação, paraRadio, uma falha, o fim da transmissão, o fim do
// programa) ou com o disco cheio; o que foi gravado fica.
//
// Tudo na linha principal; quem fala as frases é quem chama.
#pragma once
#include <cstdint>
#include <string>

// O que uma operação da gravação dá a quem fala.
struct RetornoGravacao {
    // iniciaGravacao: começou; terminaGravacao e os avisos: o arquivo ficou
    bool ok = false;
    std::string frase;          // ANSI, pronta para falar
    std::string caminho;        // o arquivo (caminho do hospedeiro, UTF-8)
    std::string pasta;          // a pasta dita de forma curta (ANSI): "Música/Sintoniza"
    int64_t duracaoMs = 0;      // pelo tempo do próprio fluxo gravado
    int64_t bytes = 0;
    bool falhaDeEscrita = false;  // a escrita falhou no meio (o disco encheu)
};

// Começa a gravar a estação que toca: "Gravando Samba de Raiz FM.", ou o
// porquê de não (nenhuma rádio tocando, ainda conectando, um formato que não
// se grava, o arquivo que não pôde ser criado, já gravando).
RetornoGravacao iniciaGravacao();
bool gravando();
// Termina e guarda: "Gravação salva: 12 minutos, em Música/Sintoniza."; sem
// nada gravado, o arquivo vazio é apagado ("Nada foi gravado."). Sem
// gravação ligada, ok falso e a frase "Nenhuma gravação ligada.".
RetornoGravacao terminaGravacao();
// A tecla da gravação: termina quando grava, senão começa.
RetornoGravacao alternaGravacao();
// A gravação que terminou sem terminaGravacao (o disco cheio; a rádio que
// parou, trocou de estação, caiu ou acabou) deixa um aviso, tirado aqui:
// "Disco cheio: a gravação parou. Gravação salva: 3 minutos, em
// Música/Sintoniza." ou "Gravação salva: ...".
bool proximoAvisoGravacao(RetornoGravacao& aviso);

// A pasta das gravações, criada pela primeira gravação: XDG_MUSIC_DIR de
// user-dirs.dirs (na pasta de configurações do XDG, lido como o
// xdg-user-dirs lê), senão $HOME/Music; mais "/Sintoniza".
std::string pastaGravacoes();
// O nome de uma estação (ANSI) como começo de nome de arquivo: sem barras,
// controles nem os caracteres que os sistemas de arquivos recusam, sem
// pontos nem brancos nas pontas, até 100 caracteres; vazio: "Rádio".
std::string nomeParaArquivo(const std::string& nomeAnsi);
// Uma duração falada: "menos de 1 segundo", "45 segundos", "1 minuto",
// "12 minutos", "2 horas", "1 hora e 5 minutos" (ANSI).
std::string duracaoFalada(int64_t ms);

// De radio.cpp: a mídia que a rádio toca (0: nenhuma).
int midiaDaRadio();
