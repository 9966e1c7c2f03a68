// Saída de áudio: o dispositivo de som visto como o waveOut do Windows.
//
// Abre-se num formato PCM (taxa, bits, canais); cada bloco escrito volta de
// forma assíncrona pela fila de mensagens: msgBlocoAudio com a = índice do
// bloco e b = código de erro (0). reiniciaAudio devolve todos os blocos em
// voo e cala o dispositivo na hora.
//
// Saídas (opcoes().audio): "sdl" (o dispositivo real, pelo SDL2), "nulo"
// (descarta; cada bloco volta na hora) e "arquivo:CAMINHO" (grava tudo num só
// WAV de 16 bits mono a 22050 Hz; cada bloco volta na hora). Um WAV desse
// formato que já existe é continuado, não apagado: outro programa nosso,
// iniciado com o mesmo --audio, acrescenta ao mesmo arquivo.
//
// Ao lado dos blocos há os fluxos contínuos (a rádio, as mídias do MCI):
// amostras entregues por outra linha de execução e misturadas à fala.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FormatoAudio {
    int taxa = 0;    // amostras por segundo
    int bits = 0;    // 8 (sem sinal), 16, 24 ou 32 (com sinal)
    int canais = 0;  // 1 a 8
    int bytesPorQuadro() const { return canais * ((bits + 7) / 8); }
    bool operator==(const FormatoAudio&) const = default;
};

// Códigos de erro de abertura (os valores do sistema multimídia do Windows).
enum : int {
    erroAudioDispositivo = 2,   // identificador de dispositivo inválido
    erroAudioAlocado = 4,       // dispositivo ocupado
    erroAudioManipulador = 5,   // manipulador inválido
    erroAudioSemDriver = 6,     // nenhum driver
    erroAudioMemoria = 7,       // sem memória
    erroAudioFormato = 32,      // formato não suportado
    erroAudioTocando = 33,      // o bloco ainda está na fila
};

// O formato é aceito por todas as saídas?
bool formatoAudioValido(const FormatoAudio& f);

// Abre o dispositivo escolhido no formato. 0 ou um código de erro.
int abreAudio(const FormatoAudio& formato);
bool audioAberto();
FormatoAudio formatoAudioAberto();
// Entrega um bloco (os dados são copiados). Falso quando o dispositivo não
// está aberto: o bloco não volta.
bool escreveBlocoAudio(const uint8_t* dados, size_t n, int indice);
// Devolve (posta) todos os blocos em voo e cala o dispositivo.
void reiniciaAudio();
// Fecha o dispositivo; blocos ainda em voo voltam antes.
void fechaAudio();

// Nomes dos dispositivos de saída (UTF-8), na ordem do sistema.
std::vector<std::string> nomesDispositivosAudio();
// Dispositivo usado nas próximas aberturas: índice na lista, -1 o padrão.
void escolheDispositivoAudio(int indice);

// Som em laço independente do anel (o tocador simples do sistema): toca as
// amostras repetidamente até paraLacoAudio; um novo laço para o anterior.
void tocaLacoAudio(const FormatoAudio& formato, const uint8_t* amostras, size_t n);
void paraLacoAudio();

// Bytes entregues ao dispositivo e ainda não tocados (0: calado).
size_t bytesPendentesAudio();

// --- fluxos contínuos ------------------------------------------------------------------
// Amostras de 16 bits intercaladas no formato de formatoFluxoAudio(). Na saída
// sdl vão para um segundo fluxo do dispositivo por um anel limitado: quem
// escreve espera enquanto o anel está cheio, e o dispositivo dá o ritmo. Na
// nula são descartadas; na arquivo são misturadas ao WAV da fala, cada fluxo
// na sua posição de tempo. Enquanto há fala na fila do dispositivo (ou
// tocando) os fluxos abaixam (volumeFalando) e voltam depois dela.
// Abrir, pausar, o volume e fechar: linha principal. Escrever e esvaziar: qualquer linha.
constexpr double volumeFalando = 0.25;

// O formato em que a saída atual quer os fluxos.
FormatoAudio formatoFluxoAudio();
// Abre um fluxo; devolve o identificador (> 0), ou 0 quando não há saída.
int abreFluxoAudio();
// O dispositivo dá o ritmo (escreveFluxoAudio espera pelo espaço do anel)?
// Falso: quem escreve segue o relógio por conta própria.
bool fluxoAudioRitmado(int fluxo);
// Entrega amostras (quadros inteiros). Espera pelo espaço do anel no máximo
// esperaMaximaFluxoMs, e volta antes quando o fluxo é esvaziado ou fechado.
// Devolve os bytes aceitos (o resto foi descartado).
constexpr int esperaMaximaFluxoMs = 2000;
size_t escreveFluxoAudio(int fluxo, const uint8_t* dados, size_t n);
// Descarta o que está no anel e solta quem espera nele (parar, buscar).
void esvaziaFluxoAudio(int fluxo);
// Pausado, o fluxo fica calado e o anel não anda.
void pausaFluxoAudio(int fluxo, bool pausado);
// Volume do fluxo, de 0 a 1 (antes do abaixamento pela fala).
void volumeFluxoAudio(int fluxo, double volume);
// Fecha o fluxo: quem ainda escrever nele tem os dados descartados na hora.
void fechaFluxoAudio(int fluxo);

// Verdadeiro quando a saída toca no tempo do relógio (o dispositivo de som);
// a nula e a de arquivo tomam cada bloco na hora.
bool audioEmTempoReal();

// --- testes e medidas -------------------------------------------------------------
// Troca a saída pela de opcoes().audio (fecha a atual) e esquece o dispositivo escolhido.
void reiniciaModuloAudio();
// Nome da saída em uso: "sdl", "nulo" ou "arquivo" ("nulo" também quando o
// dispositivo real não pôde ser aberto).
std::string saidaAudioAtual();

// Rastro dos blocos entregues (formato, índice e bytes), ligado só nos testes.
struct BlocoEntregue {
    FormatoAudio formato;
    int indice = 0;
    std::vector<uint8_t> dados;
};
void rastreiaBlocosAudio(bool ligado);
std::vector<BlocoEntregue> blocosRastreados();  // devolve e esvazia

// Observador chamado (na linha do áudio) quando o dispositivo toma amostras de
// um bloco: bytes de som tomados nessa vez (0: só silêncio). Para as medidas.
using ObservadorAudio = void (*)(size_t bytesDeSom);
void defineObservadorAudio(ObservadorAudio observador);
// O mesmo para os fluxos: chamado quando a saída toma amostras de um fluxo
// (bytes do fluxo tomados nessa vez).
void defineObservadorFluxoAudio(ObservadorAudio observador);
