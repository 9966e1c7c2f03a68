// uttsMarela: a partida e a parada do motor português, as operações
// públicas, o laço de síntese e o adaptador do despachante (ver uttsMarela.h).
#include "tts/uttsMarela.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/wav.h"
#include "platform/caminhos/caminhos.h"
#include "platform/config/config.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "tts/kitVoz.h"
#include "tts/mbrola.h"
#include "tts/saidaVoz.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

// Turns text into phoneme lines, feeds them to MBROLA and sends the samples either to the sound
// output or to a WAV file. Starting opens the voice bank, then the data tables, then the optional
// file; ending undoes all of it. The output path must be set before the start, which is when it is
// read. The adapter functions at the end wrap these operations with the stored configuration and
// post a message after speaking, stopping or polling. State is kept in file-level variables, so
// there is one engine at a time.
char ttsErro[256] = "";

namespace {

constexpr size_t amostrasLeitura = 64000;
// This and porcaoTocar count bytes, while amostrasLeitura counts 16-bit samples. One full read is
// 64000 samples, or 128000 bytes, which just fills an empty play buffer.
constexpr size_t capacidadeTocar = 128000;
constexpr size_t porcaoTocar = 64000;

double fatorTom = 1.0, fatorDuracao = 1.0;
std::string arquivoSaida;
bool gravandoArquivo = false;
std::FILE* saida = nullptr;
bool iniciado = false;

int16_t leitura[amostrasLeitura];
uint8_t tocar[44 + capacidadeTocar];
// Bytes of samples waiting in tocar, not counting the 44 bytes reserved for the header.
size_t cheio = 0;

void (*aoEntregar)(size_t) = nullptr;

ConfigMarela config;
bool configLida = false;

void defineErro(const char* texto) {
    std::snprintf(ttsErro, sizeof ttsErro, "%s", texto);
    registra("motor", texto);
}

// Cabeçalho RIFF WAVE de 44 bytes: 16 000 Hz, 16 bits, mono.
void cabecalho(uint8_t* h, uint32_t bytesDados) { escreveCabecalhoWav(h, 16000, 16, 1, bytesDados); }

void entrega(size_t bytes) {
    // The header is rewritten in front of the samples for each delivery, because its length field
    // depends on how much has gathered.
    cabecalho(tocar, static_cast<uint32_t>(bytes));
    saidaVoz().entrega(tocar, 44 + bytes);
    if (aoEntregar) aoEntregar(bytes);
}

void liberaDados() {
    liberaRegrasMotor();
    liberaExcecoesMotor();
    liberaAbreviaturas();
    liberaProsodia();
}

// Falha de partida depois de o MBROLA abrir o banco: tudo volta a ser solto.
bool falhaPartida(const char* texto) {
    if (texto) defineErro(texto);
    liberaDados();
    // The bank is closed first, since closing calls into the library that liberaMbrola then gives
    // up.
    if (close_MBR) close_MBR();
    liberaMbrola();
    return false;
}

std::string comBarra(std::string pasta) {
    if (pasta.empty() || pasta.back() != '\\') pasta += '\\';
    return pasta;
}

bool existeWin(const std::string& caminhoAnsi) {
    std::string h = caminhoHost(caminhoAnsi);
    struct stat st;
    // A path that cannot be mapped comes back empty and counts as absent, as does a directory.
    return !h.empty() && stat(h.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void leConfiguracao() {
    if (configLida) return;
    // Later changes to the settings go unseen until reiniciaMarela clears this flag.
    configLida = true;
    config.banco = leConfig(Config::bancoMbrola);
    config.base = leConfig(Config::baseMotor);
    config.pasta = leConfig(Config::pastaMotor);
    if (config.pasta.empty()) {
        // a pasta do banco do MBROLA instalado, quando os nossos arquivos estão lá
        std::string reg = bancoMbrolaRegistrado("BR4");
        if (reg.size() > 3) {
            // Drops the last three characters, the bank's file name: c:\x\br4 leaves c:\x\.
            std::string p = reg.substr(0, reg.size() - 3);
            if (existeWin(comBarra(p) + config.base + ".nrl")) config.pasta = p;
        }
        // no drive C: (a pasta atual daqui pode estar noutro drive)
        if (config.pasta.empty()) config.pasta = "c:\\ovbase\\marelatts\\";
    }
    config.pasta = comBarra(config.pasta);
}

}  // namespace

// --- operações do motor ---------------------------------------------------------------------

void ttsDefineSaida(const std::string& arquivo) { arquivoSaida = arquivo; }

void ttsAjusta(double tom, double duracao) {
    // fatores negativos dariam durações e frequências negativas
    fatorTom = std::max(0.0, tom);
    // The floor keeps durations above zero. The factors are read when a text is converted, so a
    // change affects the next text spoken.
    fatorDuracao = std::max(0.05, duracao);
}

// Each failing step undoes the ones before it, and iniciado becomes true only once everything is
// ready.
bool ttsInicia(const std::string& bancoArg, const std::string& regrasArg, const std::string& excecoesArg,
               const std::string& difonesArg, const std::string& prosodiaArg, const std::string& abreviaturasArg) {
    ttsErro[0] = 0;
    // A second start first ends the running engine, which also completes its output file.
    if (iniciado) ttsTermina();
    // 1. a biblioteca
    if (!carregaMbrola()) return false;
    // 2. os nomes padrão
    const std::string banco = bancoArg.empty() ? "br4" : bancoArg;
    const std::string regras = regrasArg.empty() ? "portug.nrl" : regrasArg;
    const std::string excecoes = excecoesArg.empty() ? "portug.exc" : excecoesArg;
    const std::string abreviaturas = abreviaturasArg.empty() ? "portug.abr" : abreviaturasArg;
    const std::string prosodia = prosodiaArg.empty() ? "portug.pro" : prosodiaArg;
    const std::string difones = difonesArg.empty() ? "portug.dfn" : difonesArg;
    // 3. o banco do MBROLA instalado, senão o nosso
    std::string caminhoBanco = bancoMbrolaRegistrado(banco);
    if (caminhoBanco.empty()) caminhoBanco = "c:\\ovbase\\marelatts\\br4";
    // 4. abre o banco
    if (init_MBR(caminhoBanco.c_str()) < 0) {
        // The reason is fetched before the library is released. It goes only to the log; ttsErro
        // stays empty on this path.
        char motivo[200];
        lastErrorStr_MBR(motivo, sizeof motivo);
        registra("motor", "MBROLA: " + caminhoBanco + ": " + motivo);
        liberaMbrola();
        return false;
    }
    setNoError_MBR(1);
    // 5 a 8. os arquivos de dados
    liberaDados();
    if (!carregaRegrasMotor(regras) || !carregaExcecoesMotor(excecoes))
        return falhaPartida("Erro na base de dados de portugu\xEAs");
    if (!carregaAbreviaturas(abreviaturas)) return falhaPartida("Erro no arquivo de abreviaturas");
    if (!carregaProsodia(prosodia) || !carregaDifonesMotor(difones)) return falhaPartida("Erro no arquivo de pros\xF3""dia");
    // 9. a saída em arquivo
    gravandoArquivo = false;
    if (!arquivoSaida.empty()) {
        std::string host = caminhoHost(arquivoSaida);
        saida = host.empty() ? nullptr : std::fopen(host.c_str(), "wb");
        uint8_t h[44];
        // The length is not known yet, so the header says zero until ttsTermina rewrites it. The
        // flush makes a write failure show up now rather than during speech.
        cabecalho(h, 0);
        if (!saida || std::fwrite(h, 1, 44, saida) != 44 || std::fflush(saida) != 0) {
            if (saida) std::fclose(saida);
            saida = nullptr;
            return falhaPartida("Arquivo de sa\xED""da n\xE3o pode ser criado");
        }
        gravandoArquivo = true;
    }
    registra("motor", "partiu com " + sintetizadorMbrola() + " (" + caminhoBanco + ")");
    iniciado = true;
    return true;
}

void ttsTermina() {
    if (gravandoArquivo && saida) {
        // o tamanho de verdade no cabeçalho
        std::fflush(saida);
        // Samples are only appended, so the position is the file size. With 64044 bytes the header
        // gets 64000; a failed ftell gives -1 and the header is left alone.
        long tamanho = std::ftell(saida);
        if (tamanho >= 44) {
            uint8_t h[44];
            cabecalho(h, static_cast<uint32_t>(tamanho - 44));
            std::fseek(saida, 0, SEEK_SET);
            std::fwrite(h, 1, 44, saida);
        }
        std::fclose(saida);
    }
    // Clearing the pointer and the flag lets a repeated call pass over the file.
    saida = nullptr;
    gravandoArquivo = false;
    liberaDados();
    if (close_MBR) close_MBR();
    liberaMbrola();
    iniciado = false;
}

std::vector<std::string> linhasFonemas(std::string_view texto) {
    // The stages run in a fixed order, each on the previous one's result: normalised text,
    // classified words, intonation, phonemes, then prosody with the current factors.
    std::string normal = normalizaTexto(texto);
    std::vector<std::string> palavras = aplicaEntoacao(classificaTexto(normal));
    return calculaProsodia(converteLista(palavras), fatorTom, fatorDuracao);
}

bool ttsFala(std::string_view texto) {
    // Blank text counts as spoken, even before the engine has started.
    if (aparaVista(texto).empty()) return true;
    if (!iniciado) return false;
    const std::vector<std::string> linhas = linhasFonemas(texto);
    // o som do motor toca na sua taxa e com 16 bits: a saída o entrega assim
    bool ok = true, calado = false;
    reset_MBR();
    cheio = 0;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const bool ultima = i + 1 == linhas.size();
        // Empty lines carry nothing to synthesise, but the last one must go through so that the
        // flush below still happens.
        if (linhas[i].empty() && !ultima) continue;
        if (calado) break;
        const std::string linha = linhas[i] + "\r\n";
        write_MBR(linha.c_str());
        // A rejected line makes the result false, but the following lines are still spoken.
        if (lastError_MBR() != 0) {
            reset_MBR();
            ok = false;
        }
        // The synthesiser can hold back sound until it sees more input, so the end has to be
        // forced out.
        if (ultima) flush_MBR();
        int n = read_MBR(leitura, static_cast<int>(amostrasLeitura));
        if (n < 0) {
            reset_MBR();
            ok = false;
            n = 0;
        }
        size_t bytes = static_cast<size_t>(n) * 2;
        // Reading goes on until no samples are left, so one phoneme line may take several rounds.
        while (bytes > 0) {
            if (gravandoArquivo) {
                if (std::fwrite(leitura, 1, bytes, saida) != bytes) ok = false;
            } else {
                // Delivers what is waiting before the new block would reach 64000 bytes: with
                // 50000 waiting and 20000 new, the 50000 go out. After this test the buffer is
                // either empty or the sum stays under 64000, so the copy below fits.
                if (cheio + bytes >= porcaoTocar && cheio > 0) {
                    entrega(cheio);
                    cheio = 0;
                    // o usuário cortou a fala: não há por que sintetizar o resto
                    if (saidaVoz().deveParar()) {
                        calado = true;
                        reset_MBR();
                        // Leaves only the reading loop; calado then ends the line loop and keeps
                        // the tail from being delivered.
                        break;
                    }
                }
                std::memcpy(tocar + 44 + cheio, leitura, bytes);
                cheio += bytes;
            }
            n = read_MBR(leitura, static_cast<int>(amostrasLeitura));
            if (n < 0) {
                reset_MBR();
                ok = false;
                n = 0;
            }
            bytes = static_cast<size_t>(n) * 2;
        }
    }
    if (!gravandoArquivo && cheio > 0 && !calado) {
        // A very short tail is filled up with silence: 100 bytes get 156 zero bytes.
        if (cheio < 256) {
            std::memset(tocar + 44 + cheio, 0, 256 - cheio);
            cheio = 256;
        }
        entrega(cheio);
        cheio = 0;
    }
    return ok;
}

void ttsPara() {
    if (!gravandoArquivo) saidaVoz().para();
}

bool ttsFalando() { return !gravandoArquivo && saidaVoz().tocando(); }

// --- adaptador do despachante --------------------------------------------------------------

const ConfigMarela& configMarela() {
    leConfiguracao();
    return config;
}

bool marelaInicia(int, int velocidade, int tom, const std::string& arquivo) {
    leConfiguracao();
    instalaKitVoz();  // o kit da voz traz os arquivos do motor (c:\ovbase\marelatts)
    // Must come before ttsInicia, which opens the file. An empty path sends the sound to the
    // player.
    ttsDefineSaida(arquivo);
    const std::string p = config.pasta + config.base;
    bool ok = ttsInicia(config.banco, p + ".nrl", p + ".exc", p + ".dfn", p + ".pro", p + ".abr");
    // A tom of 0 gives pitch factor 1.0 and 11 gives 2.0. A velocidade of 0 gives duration factor
    // 0.8, and 12 gives 0, which ttsAjusta raises to 0.05.
    ttsAjusta((tom + 11) / 11.0, 0.8 - velocidade / 15.0);
    if (!ok) registra("motor", std::string("n\xE3o partiu") + (ttsErro[0] ? std::string(": ") + ttsErro : ""));
    return ok;
}

void marelaFala(std::string_view texto) {
    // The result is dropped: the message is posted whether or not the synthesis worked.
    ttsFala(texto);
    postaMensagem(msgSapi5);
}

void marelaPara() {
    ttsPara();
    postaMensagem(msgSapi5);
}

// More than a query: it also stops the speech when the output asks for it. In that case two
// messages are posted, one by marelaPara and one here.
bool marelaFalando() {
    bool r = ttsFalando();
    if (saidaVoz().deveParar()) {
        marelaPara();
        r = false;
    }
    postaMensagem(msgSapi5);
    return r;
}

// Waits for the sound to finish, checking every 500 ms, before the engine is taken down. A stop
// request ends the wait early, because marelaFalando then returns false.
void marelaTermina() {
    while (marelaFalando()) esperaMs(500);
    marelaPara();
    ttsTermina();
}

void defineAoEntregarMotor(void (*f)(size_t)) { aoEntregar = f; }

void reiniciaMarela() {
    if (iniciado) ttsTermina();
    configLida = false;
    config = ConfigMarela{};
    fatorTom = fatorDuracao = 1.0;
    arquivoSaida.clear();
    ttsErro[0] = 0;
    aoEntregar = nullptr;
}
