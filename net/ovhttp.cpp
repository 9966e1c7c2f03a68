// ovhttp: o download por HTTP/1.0: o pedido, a resposta (status, cabeçalhos,
// corpo inteiro, em pedaços ou em faixa), os redirecionamentos, a gravação no
// disco e o vigia das esperas. O que o usuário ouve vai pelos avisos da rede.
#include "net/ovhttp.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "net/avisosRede.h"
#include "net/ovinet.h"
#include "net/ovssl.h"
#include "platform/caminhos/caminhos.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "platform/tlsponte/tlsponte.h"

namespace {
using Relogio = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Read at the moment of use by the watchdog, the disk checks and the body loop, so a change takes
// effect even in a running download.
tLimitesHttp limites;
constexpr int32_t tamanhoBloco = 4096;
// o leitor do download recebe até 64 KB por vez; os blocos continuam de 4096
constexpr int32_t capacidadeLeitorDownload = 65536;
// o buffer do arquivo; o que ele segura ainda não foi para o disco
constexpr size_t tamanhoBufferArquivo = 1 << 16;
// de quanto em quanto (bytes gravados) o espaço livre do disco é conferido
constexpr int64_t intervaloDisco = 1 << 20;

constexpr const char* textoSemRede = "Erro! provavelmente, n\xE3o haja conex\xE3o com a internet.";
constexpr const char* textoErro400 = "Erro http400:Requisi\xE7\xE3o http n\xE3o foi bem formulada.";
constexpr const char* textoErro404 = "Erro http404: P\xE1gina n\xE3o encontrada.";
constexpr const char* textoRetomando = "Retomando download";
constexpr const char* textoTempoConexao = "Tempo esgotado ao conectar com o servidor.";
constexpr const char* textoSemProgresso = "O servidor parou de enviar dados: download abandonado.";
constexpr const char* textoDemorada = "O servidor demorou demais para responder: download abandonado.";
// The literal is split because a hexadecimal escape takes every hex digit that follows: unsplit,
// the "a" of "alhos" would become part of the escape.
constexpr const char* textoCabecalhos = "Cabe\xE7" "alhos da resposta grandes demais: download recusado.";
constexpr const char* textoDoisTamanhos = "A resposta anuncia tamanhos diferentes: download recusado.";
constexpr const char* textoCodificacao =
    "Codifica\xE7\xE3o de transfer\xEAncia n\xE3o suportada: download recusado.";
constexpr const char* textoPedacos = "Resposta em partes mal formada: download abandonado.";
constexpr const char* textoFaixa = "Resposta parcial inv\xE1lida: download recusado.";
constexpr const char* textoEsquema = "O endere\xE7o n\xE3o \xE9 http nem https: download recusado.";
constexpr const char* textoRedirEsquema =
    "Redirecionamento para um endere\xE7o que n\xE3o \xE9 http nem https: download recusado.";
constexpr const char* textoRedirInseguro =
    "Redirecionamento de https para http recusado: a conex\xE3o deixaria de ser segura.";
constexpr const char* textoSemEspaco = "Espa\xE7o em disco insuficiente para o download.";
constexpr const char* textoDiscoCheio = "Espa\xE7o em disco quase esgotado: download interrompido.";
constexpr const char* textoFalhaGravacao = "Erro ao gravar o arquivo do download.";

struct FechaArquivo {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, FechaArquivo>;

// Inteiro decimal sem sinal, só dígitos, sem estourar.
bool leNatural(std::string_view t, int64_t& valor) {
    // Eighteen digits at most give 999999999999999999, which fits in int64_t, so the loop needs no
    // overflow test. A sign, a blank or an empty text is refused.
    if (t.empty() || t.size() > 18) return false;
    valor = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        valor = valor * 10 + (c - '0');
    }
    return true;
}

bool lePorta(const std::string& texto, uint16_t& porta) {
    int64_t v;
    // Port 0 and values such as 65536 are refused before the narrowing cast, and porta is left
    // untouched on failure.
    if (!leNatural(texto, v) || v < 1 || v > 65535) return false;
    porta = static_cast<uint16_t>(v);
    return true;
}

// Download calado (trazDaRedeCalado): sem avisos, mesmo que alguém os tenha dado.
bool calado = false;
// O teto do corpo deste download (0: só os limites de sempre).
int64_t tetoCorpo = 0;
// O prazo da troca inteira (calado); sem prazo quando não há.
bool comPrazoTotal = false;
Relogio::time_point prazoTotal;
DesisteDownload desistencia = nullptr;

FalhaDownload falhaAtual = FalhaDownload::nenhuma;
int statusAtual = 0;

// A primeira causa de um download vale; as seguintes são consequência dela.
void marcaFalha(FalhaDownload f) {
    if (falhaAtual == FalhaDownload::nenhuma) falhaAtual = f;
}

const AvisosRede* conversa() { return calado ? nullptr : avisosRede(); }

// Aviso ao usuário (pelos avisos da rede, quando há) e ao registro.
void avisa(const std::string& texto) {
    registra("http", texto);
    if (const AvisosRede* a = conversa()) a->aviso(texto);
}

// "4 GB", "100 KB": para as mensagens de limite.
std::string tamanhoLegivel(int64_t n) {
    if (n >= 1073741824) return std::to_string(n / 1073741824) + " GB";
    if (n >= 1048576) return std::to_string(n / 1048576) + " MB";
    if (n >= 1024) return std::to_string(n / 1024) + " KB";
    return std::to_string(n) + " bytes";
}

std::string semBrancos(std::string_view t) {
    size_t a = 0, b = t.size();
    while (a < b && (t[a] == ' ' || t[a] == '\t')) ++a;
    while (b > a && (t[b - 1] == ' ' || t[b - 1] == '\t')) --b;
    return std::string(t.substr(a, b - a));
}

// What the progress report needs about the body being saved. comprimento counts just the bytes of
// this response; those already on disk before a resume are in inicioRetomada, and the full size is
// the sum of both.
struct Corpo {
    std::FILE* arquivo = nullptr;
    const std::string* nome = nullptr;
    int64_t comprimento = 0;
    int64_t inicioRetomada = 0;
    bool semFim = false;  // tamanho não anunciado (ou em pedaços)
};

// --- vigia do download ------------------------------------------------------------
// Em cada espera da rede: o servidor tem de andar (progresso mínimo por
// janela, status e cabeçalhos dentro do prazo) e, quando o bloco está parado
// há mais de um segundo, o usuário é atendido no meio da espera.

using Fase = FaseDownload;
enum class Parada { nenhuma, interrompida, semProgresso, demorada, prazo };

// State shared by the network waits, the key handler and the body loop. The pointers refer to
// local variables of the running download, so they must be replaced or cleared before those go
// away. Once parada leaves nenhuma, vigiaDownload refuses every later wait.
struct Vigilancia {
    Fase fase = Fase::conexao;
    Parada parada = Parada::nenhuma;
    bool avisada = false;
    Relogio::time_point inicioBloco;    // começo da fase ou do bloco atual
    Relogio::time_point marco;          // desde aqui devem chegar progressoMinimo bytes
    int64_t recebidoNoMarco = 0;
    Relogio::time_point prazoResposta;  // status e cabeçalhos até aqui
    const Corpo* corpo = nullptr;
    bool* clique = nullptr;
};
Vigilancia vg;

void entraFase(Fase fase) {
    auto agora = Relogio::now();
    vg.fase = fase;
    vg.inicioBloco = agora;
    // Only the response phase starts a new progress window and deadline. Entering the body keeps
    // the current window, so the bytes of the headers and the first bytes of the body count
    // together.
    if (fase == Fase::resposta) {
        vg.marco = agora;
        vg.recebidoNoMarco = totalRecebido();
        vg.prazoResposta = agora + Ms(limites.prazoRespostaMs);
    }
}

// Onde o download está, para o usuário que pediu o progresso.
ProgressoDownload progressoAtual() {
    ProgressoDownload p;
    if (vg.fase != Fase::corpo || !vg.corpo) {
        // sem o corpo aberto, o que se espera é a conexão ou a resposta
        p.fase = vg.fase == Fase::conexao ? Fase::conexao : Fase::resposta;
        return p;
    }
    const Corpo& c = *vg.corpo;
    std::fflush(c.arquivo);
    struct stat st {};
    p.fase = Fase::corpo;
    p.nome = *c.nome;
    p.gravado = fstat(fileno(c.arquivo), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    p.total = c.comprimento + c.inicioRetomada;
    p.semFim = c.semFim;
    return p;
}

// Pergunta aos avisos se o usuário quer algo: o progresso, trocar o clique
// ou parar. Falso quando ele parou o download.
bool atendeUsuario() {
    const AvisosRede* a = conversa();
    if (!a) return true;
    const auto inicio = Relogio::now();
    bool continua = true;
    switch (a->pedido()) {
        case PedidoDownload::progresso:
            a->progresso(progressoAtual());
            break;
        case PedidoDownload::trocaClique:
            if (vg.clique) *vg.clique = !*vg.clique;
            break;
        case PedidoDownload::para:
            vg.parada = Parada::interrompida;
            vg.avisada = true;
            continua = false;
            break;
        case PedidoDownload::nada:
            break;
    }
    // o tempo da pergunta ou da fala não conta contra o servidor
    auto pausa = Relogio::now() - inicio;
    vg.marco += pausa;
    vg.prazoResposta += pausa;
    return continua;
}

bool vigiaDownload() {
    if (vg.parada != Parada::nenhuma) return false;
    auto agora = Relogio::now();
    if (comPrazoTotal && agora >= prazoTotal) {
        vg.parada = Parada::prazo;
        return false;
    }
    if (calado && desistencia && desistencia()) {
        vg.parada = Parada::interrompida;
        vg.avisada = true;
        return false;
    }
    if (vg.fase != Fase::conexao) {
        int64_t recebido = totalRecebido();
        if (recebido - vg.recebidoNoMarco >= limites.progressoMinimo) {
            vg.marco = agora;
            vg.recebidoNoMarco = recebido;
        } else if (agora - vg.marco >= Ms(limites.janelaProgressoMs)) {
            vg.parada = Parada::semProgresso;
            return false;
        }
        if (vg.fase == Fase::resposta && agora >= vg.prazoResposta) {
            vg.parada = Parada::demorada;
            return false;
        }
    }
    if (agora - vg.inicioBloco < Ms(limites.esperaTeclasMs)) return true;
    return atendeUsuario();
}

FalhaDownload falhaDaParada(Parada p) {
    switch (p) {
        case Parada::interrompida: return FalhaDownload::interrompida;
        case Parada::semProgresso: return FalhaDownload::semProgresso;
        case Parada::demorada: return FalhaDownload::demorada;
        case Parada::prazo: return FalhaDownload::prazoEsgotado;
        case Parada::nenhuma: break;
    }
    return FalhaDownload::nenhuma;
}

// Diz por que o vigia parou (uma vez).
void avisaParada() {
    if (vg.parada != Parada::nenhuma) marcaFalha(falhaDaParada(vg.parada));
    if (vg.avisada) return;
    if (vg.parada == Parada::semProgresso) avisa(textoSemProgresso);
    else if (vg.parada == Parada::demorada || vg.parada == Parada::prazo) avisa(textoDemorada);
    else return;
    vg.avisada = true;
}

// Põe o vigia do download nas esperas da rede enquanto vive.
struct GuardaVigia {
    Vigia anterior;
    GuardaVigia() : anterior(defineVigia(vigiaDownload)) {}
    ~GuardaVigia() { defineVigia(anterior); }
    GuardaVigia(const GuardaVigia&) = delete;
    GuardaVigia& operator=(const GuardaVigia&) = delete;
};

// --- corpo ------------------------------------------------------------------------

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Os bytes do corpo: direto do leitor, ou tirando o enquadramento de uma
// resposta em pedaços (Transfer-Encoding: chunked).
struct FonteCorpo {
    // Gives the receive loop one way to read, whatever the framing. After a short read, fim tells
    // a finished chunked body from a broken connection, and malFormada tells of bad framing.
    tLeitor* leitor = nullptr;
    bool emPedacos = false;
    int64_t restoDoPedaco = 0;
    bool fim = false;         // o pedaço final chegou: o corpo está completo
    bool malFormada = false;  // enquadramento inválido

    // Até n bytes; menos só no fim do corpo, no fim da conexão ou num erro.
    int32_t le(uint8_t* destino, int32_t n) {
        if (!emPedacos) return leBytes(leitor, destino, n);
        int32_t lidos = 0;
        while (lidos < n) {
            if (restoDoPedaco == 0 && !proximoPedaco()) break;
            // A read never crosses the end of a chunk. With "5", "hello", "0" and an empty line on
            // the wire and n = 4096, the first pass reads 5 bytes and the CR LF after them; the
            // second finds the final chunk, sets fim, and le returns 5.
            int32_t pedir = static_cast<int32_t>(std::min<int64_t>(n - lidos, restoDoPedaco));
            int32_t k = leBytes(leitor, destino + lidos, pedir);
            lidos += k;
            restoDoPedaco -= k;
            if (k < pedir) break;  // a conexão acabou
            if (restoDoPedaco == 0 && !fimDoPedaco()) break;
        }
        return lidos;
    }

    bool leLinhaDoCorpo(std::string& linha, size_t maximo) {
        if (leLinhaLimitada(leitor, linha, 0, maximo)) return true;
        // A refused line has two causes: over the limit, which estragado shows and is bad framing,
        // or the end of the connection, which is not marked as malformed.
        if (leitor->estragado) malFormada = true;
        return false;
    }

    // Linha do tamanho (hexadecimal; extensões depois de ";" não contam).
    // Falso no pedaço final, no fim da conexão ou num erro.
    bool proximoPedaco() {
        if (fim || malFormada) return false;
        std::string linha;
        if (!leLinhaDoCorpo(linha, tamanhoMaximoLinhaHttp)) return false;
        // "1A;x=1" is cut to "1A", which the loop below turns into 1 * 16 + 10 = 26.
        std::string_view t = std::string_view(linha).substr(0, linha.find(';'));
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
        // Fifteen hexadecimal digits are 60 bits, so the size cannot overflow int64_t.
        if (t.empty() || t.size() > 15) {
            malFormada = true;
            return false;
        }
        int64_t tamanho = 0;
        for (char c : t) {
            int d = valorHex(c);
            if (d < 0) {
                malFormada = true;
                return false;
            }
            tamanho = tamanho * 16 + d;
        }
        if (tamanho > 0) {
            restoDoPedaco = tamanho;
            return true;
        }
        // pedaço final: os trailers (ignorados) vão até uma linha vazia
        for (int i = 0; i <= maximoCabecalhos; ++i)
            if (!leLinhaLimitada(leitor, linha, 0, tamanhoMaximoLinhaHttp) || linha.empty()) break;
        // Set even if the connection ends among the trailers: by then all the data has arrived.
        // The loop above is bounded so that endless trailers cannot hold the download.
        fim = true;
        return false;
    }

    // Os dados de um pedaço terminam com CR LF.
    bool fimDoPedaco() {
        std::string linha;
        // The data must be followed directly by the line end. Any extra byte means the announced
        // size did not match, and reading on would take data for a size line.
        if (!leLinhaDoCorpo(linha, 2)) return false;
        if (linha.empty()) return true;
        malFormada = true;
        return false;
    }
};

// Espaço livre (para quem não é administrador) no disco do caminho; -1 quando não se sabe.
int64_t espacoLivre(const struct statvfs& s) {
    return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

int64_t espacoLivreDaPasta(const std::string& caminhoArquivo) {
    // The folder is measured because the file may not exist yet. "/a/b.mp3" gives "/a", a file in
    // the root gives "/", and a bare name gives the current folder.
    size_t barra = caminhoArquivo.rfind('/');
    std::string pasta = barra == std::string::npos ? "." : barra == 0 ? "/" : caminhoArquivo.substr(0, barra);
    struct statvfs s {};
    return statvfs(pasta.c_str(), &s) == 0 ? espacoLivre(s) : -1;
}

bool discoQuaseCheio(std::FILE* arquivo) {
    struct statvfs s {};
    // When the space cannot be read the download goes on; a full disk is then noticed as a write
    // error.
    if (fstatvfs(fileno(arquivo), &s) != 0) return false;
    return espacoLivre(s) - static_cast<int64_t>(tamanhoBufferArquivo) < limites.reservaDisco;
}

// Content-Range de uma resposta 206: "bytes A-B/C" (C pode ser "*"); A tem de
// ser o fim do arquivo existente. Devolve o tamanho da faixa, ou -1.
int64_t tamanhoDaFaixa(const std::string& valor, int64_t inicioEsperado) {
    // This test also guards the next line, since string_view::substr(5) throws on a text shorter
    // than five characters.
    if (maiusculas(valor.substr(0, 5)) != "BYTES") return -1;
    std::string resto = semBrancos(std::string_view(valor).substr(5));
    size_t traco = resto.find('-'), barra = resto.find('/');
    if (traco == std::string::npos || barra == std::string::npos || barra < traco) return -1;
    int64_t a, b, total;
    if (!leNatural(resto.substr(0, traco), a) || !leNatural(resto.substr(traco + 1, barra - traco - 1), b)) return -1;
    std::string t = resto.substr(barra + 1);
    if (t != "*" && (!leNatural(t, total) || total <= b)) return -1;
    // "bytes 600-999/1000" with 600 expected gives 999 - 600 + 1 = 400. Any other start would
    // leave a gap or overwrite data in the file, so it is refused.
    if (a != inicioEsperado || b < a) return -1;
    return b - a + 1;
}

// Os valores de um cabeçalho em lista ("a, b"), aparados.
std::vector<std::string> itensDaLista(const std::string& valor) {
    std::vector<std::string> itens;
    size_t i = 0;
    for (;;) {
        size_t v = valor.find(',', i);
        // Empty items are kept, so "10,,10" or an empty value yields an item that leNatural then
        // refuses.
        itens.push_back(semBrancos(std::string_view(valor).substr(i, v == std::string::npos ? std::string::npos : v - i)));
        if (v == std::string::npos) break;
        i = v + 1;
    }
    return itens;
}
}  // namespace

void defineLimitesHttp(const tLimitesHttp& novos) { limites = novos; }
const tLimitesHttp& limitesHttp() { return limites; }

tResultadoResposta recebeRespostaHttp(int32_t socket, const std::string& nome, const std::string& caminhoArquivo,
                                      bool& clique, int64_t tamanhoExistente) {
    tResultadoResposta r;
    GuardaVigia guarda;
    vg.parada = Parada::nenhuma;
    vg.avisada = false;
    vg.clique = &clique;
    vg.corpo = nullptr;
    entraFase(Fase::resposta);
    std::unique_ptr<tLeitor, void (*)(tLeitor*)> leitor(criaLeitor(socket, capacidadeLeitorDownload), liberaLeitor);

    // status e cabeçalhos: linhas, quantidade e tamanho limitados
    std::string linha;
    size_t tamanhoCabecalhos = 0;
    bool grandes = false;
    auto leCabecalho = [&] {
        if (!leLinhaLimitada(leitor.get(), linha, 0, tamanhoMaximoLinhaHttp)) {
            grandes = leitor->estragado;
            return false;
        }
        tamanhoCabecalhos += linha.size() + 2;
        grandes = tamanhoCabecalhos > tamanhoMaximoCabecalhos;
        return !grandes;
    };
    auto falha = [&](FalhaDownload causa, const char* texto = nullptr) -> tResultadoResposta& {
        if (grandes) {
            texto = textoCabecalhos;
            causa = FalhaDownload::respostaInvalida;
        }
        if (texto) avisa(texto);
        avisaParada();
        marcaFalha(causa);
        return r;
    };
    auto recusa = [&](FalhaDownload causa) -> tResultadoResposta& {
        marcaFalha(causa);
        return r;
    };

    // linha de status: o código são os três caracteres depois do primeiro branco
    if (!leCabecalho()) return falha(FalhaDownload::incompleta);
    size_t branco = linha.find(' ');
    int64_t status;
    if (branco == std::string::npos || !leNatural(std::string_view(linha).substr(branco + 1, 3), status) ||
        linha.size() < branco + 4)
        return recusa(FalhaDownload::respostaInvalida);
    statusAtual = static_cast<int>(status);
    enum class Acao { substitui, retoma, nenhuma } acao = Acao::nenhuma;
    if (status == 200) {
        acao = Acao::substitui;
    } else if (status == 206) {
        avisa(textoRetomando);
        acao = Acao::retoma;
    } else if (status == 400) {
        avisa(textoErro400);
        return recusa(FalhaDownload::statusHttp);
    } else if (status == 404) {
        avisa(textoErro404);
        return recusa(FalhaDownload::statusHttp);
    }

    bool temComprimento = false, doisTamanhos = false, emPedacos = false, codificacaoEstranha = false;
    int64_t comprimento = 0;
    int faixas = 0;
    std::string faixa;
    for (int linhas = 0;; ++linhas) {
        if (!leCabecalho()) return falha(FalhaDownload::incompleta);
        if (linha.empty()) break;
        if (linhas >= maximoCabecalhos) {
            grandes = true;
            return falha(FalhaDownload::respostaInvalida);
        }
        size_t dois = linha.find(':');
        if (dois == std::string::npos) continue;
        std::string campo = maiusculas(semBrancos(std::string_view(linha).substr(0, dois)));
        std::string valor = semBrancos(std::string_view(linha).substr(dois + 1));
        if (campo == "LOCATION") {
            if (valor.empty()) return recusa(FalhaDownload::respostaInvalida);
            r.redireciona = true;
            r.local = valor;
            return r;
        }
        if (campo == "CONTENT-LENGTH") {
            // vários valores (em linhas ou numa lista) só valem se forem iguais
            for (const auto& item : itensDaLista(valor)) {
                int64_t v;
                if (!leNatural(item, v)) return recusa(FalhaDownload::respostaInvalida);
                if (temComprimento && v != comprimento) doisTamanhos = true;
                comprimento = v;
                temComprimento = true;
            }
        } else if (campo == "TRANSFER-ENCODING") {
            // só "chunked", e por último; "identity" não muda nada
            for (const auto& item : itensDaLista(maiusculas(valor))) {
                if (item == "CHUNKED" && !emPedacos) emPedacos = true;
                else if (item != "IDENTITY" || emPedacos) codificacaoEstranha = true;
            }
        } else if (campo == "CONTENT-RANGE") {
            ++faixas;
            faixa = valor;
        }
    }
    // outra resposta sem Location: o arquivo fica como estava
    if (acao == Acao::nenhuma) return recusa(FalhaDownload::statusHttp);
    if (codificacaoEstranha) return falha(FalhaDownload::respostaInvalida, textoCodificacao);
    if (emPedacos) temComprimento = false;  // os pedaços mandam; um Content-Length junto não vale
    else if (doisTamanhos) return falha(FalhaDownload::respostaInvalida, textoDoisTamanhos);

    Corpo c;
    c.nome = &nome;
    if (acao == Acao::retoma) {
        // só uma faixa, pedida, começando onde o arquivo termina e do tamanho anunciado
        int64_t tamanho = faixas == 1 && tamanhoExistente >= 0 ? tamanhoDaFaixa(faixa, tamanhoExistente) : -1;
        if (tamanho < 0 || (temComprimento && comprimento != tamanho)) return falha(FalhaDownload::respostaInvalida, textoFaixa);
        if (!emPedacos) {
            comprimento = tamanho;
            temComprimento = true;
        }
        c.inicioRetomada = tamanhoExistente;
    }
    c.semFim = !temComprimento || comprimento == 0;
    c.comprimento = c.semFim ? 0 : comprimento;
    // o teto de quem chamou: um corpo anunciado maior nem começa
    if (tetoCorpo > 0 && c.comprimento > tetoCorpo) return recusa(FalhaDownload::grandeDemais);

    // o disco tem de guardar o corpo anunciado e ainda a reserva
    int64_t livre = espacoLivreDaPasta(caminhoArquivo);
    if (livre >= 0) {
        int64_t liberado = acao == Acao::substitui && tamanhoExistente > 0 ? tamanhoExistente : 0;
        if (livre + liberado - c.comprimento < limites.reservaDisco) return falha(FalhaDownload::semEspaco, textoSemEspaco);
    }

    std::vector<char> bufferArquivo(tamanhoBufferArquivo);  // vive mais que o arquivo
    Arquivo arquivo;
    if (acao == Acao::retoma) {
        arquivo.reset(std::fopen(caminhoArquivo.c_str(), "r+b"));
        if (arquivo && fseeko(arquivo.get(), tamanhoExistente, SEEK_SET) != 0)
            return recusa(FalhaDownload::gravacao);
    } else {
        arquivo.reset(std::fopen(caminhoArquivo.c_str(), "wb"));
    }
    if (!arquivo) return falha(FalhaDownload::gravacao, textoFalhaGravacao);
    c.arquivo = arquivo.get();
    std::setvbuf(c.arquivo, bufferArquivo.data(), _IOFBF, bufferArquivo.size());

    FonteCorpo fonte{leitor.get(), emPedacos};
    vg.corpo = &c;
    entraFase(Fase::corpo);
    int64_t restante = c.comprimento;  // com tamanho anunciado
    int64_t gravados = 0;              // por este download
    int64_t proximaConferencia = intervaloDisco;
    bool falhaEscrita = false, semEspaco = false, grandeDemais = false;
    uint8_t bloco[tamanhoBloco];
    for (;;) {
        int32_t n = static_cast<int32_t>(c.semFim ? tamanhoBloco : std::min<int64_t>(restante, tamanhoBloco));
        if (n == 0) break;  // o tamanho anunciado chegou inteiro
        if (c.semFim) {
            int64_t limite = limites.tamanhoSemComprimento;
            if (tetoCorpo > 0) limite = std::min(limite, tetoCorpo);
            int64_t cabe = limite - gravados;
            if (cabe <= 0) {
                // no limite: mais um byte que venha é demais
                uint8_t mais;
                grandeDemais = fonte.le(&mais, 1) == 1;
                break;
            }
            n = static_cast<int32_t>(std::min<int64_t>(n, cabe));
        }
        int32_t k = fonte.le(bloco, n);
        if (k > 0 && std::fwrite(bloco, 1, static_cast<size_t>(k), c.arquivo) != static_cast<size_t>(k)) {
            falhaEscrita = true;
            break;
        }
        gravados += k;
        restante -= k;
        if (k < n) break;  // a conexão (ou o corpo em pedaços) acabou no meio do bloco
        if (const AvisosRede* a = conversa(); a && clique) a->clique();
        if (gravados >= proximaConferencia) {
            proximaConferencia = gravados + intervaloDisco;
            if ((semEspaco = discoQuaseCheio(c.arquivo))) break;
        }
        vg.inicioBloco = Relogio::now();
        // um servidor que nunca deixa esperar também tem prazo
        if (comPrazoTotal && vg.inicioBloco >= prazoTotal) {
            vg.parada = Parada::prazo;
            break;
        }
        if (!atendeUsuario()) break;
    }
    if (std::fflush(c.arquivo) != 0) falhaEscrita = true;
    if (std::fclose(arquivo.release()) != 0) falhaEscrita = true;
    vg.corpo = nullptr;

    if (falhaEscrita) return falha(FalhaDownload::gravacao, textoFalhaGravacao);
    if (semEspaco) return falha(FalhaDownload::semEspaco, textoDiscoCheio);
    if (grandeDemais && tetoCorpo > 0 && tetoCorpo < limites.tamanhoSemComprimento)
        return recusa(FalhaDownload::grandeDemais);
    if (grandeDemais) {
        marcaFalha(FalhaDownload::grandeDemais);
        std::string texto = "Resposta sem tamanho anunciado passou de " + tamanhoLegivel(limites.tamanhoSemComprimento) +
                            ": download interrompido.";
        avisa(texto);
        return r;
    }
    if (fonte.malFormada) return falha(FalhaDownload::respostaInvalida, textoPedacos);
    if (vg.parada == Parada::interrompida) {
        // parado pelo usuário: completo só quando nada dizia onde o corpo acaba
        r.completo = c.semFim && !emPedacos && !calado;
        if (!r.completo) marcaFalha(FalhaDownload::interrompida);
        return r;
    }
    if (vg.parada != Parada::nenhuma) return falha(FalhaDownload::incompleta);
    r.completo = emPedacos ? fonte.fim : c.semFim || restante == 0;
    if (!r.completo) marcaFalha(FalhaDownload::incompleta);
    return r;
}

FalhaDownload ultimaFalhaDownload() { return falhaAtual; }
int ultimoStatusHttp() { return statusAtual; }

DesisteDownload defineDesisteDownload(DesisteDownload desiste) {
    DesisteDownload anterior = desistencia;
    desistencia = desiste;
    return anterior;
}

namespace {

// Por que a conexão não se fez: o nome, o certificado, o prazo, o usuário...
FalhaDownload falhaDaConexao() {
    if (vg.parada != Parada::nenhuma) return falhaDaParada(vg.parada);
    if (nomeNaoResolvido()) return FalhaDownload::nomeNaoAchado;
    if (apertoTlsFalhou()) {
        int certificado = falhaCertificadoTls();
        return certificado == 1   ? FalhaDownload::certificadoDeOutroNome
               : certificado == 2 ? FalhaDownload::certificadoInvalido
                                  : FalhaDownload::conexaoSegura;
    }
    if (conexaoEsgotouTempo()) return FalhaDownload::tempoConexao;
    return FalhaDownload::semConexao;
}

bool baixaUrl(const std::string& url, const std::string& nomeArquivo, bool cliqueInicial, const std::string& agente,
              const std::string& cookie) {
    falhaAtual = FalhaDownload::nenhuma;
    statusAtual = 0;
    if (url.empty() || nomeArquivo.empty()) {
        marcaFalha(FalhaDownload::endereco);
        return false;
    }
    // nada de fora pode acrescentar linhas ao pedido
    if (!urlAceitavel(url) || !valorCabecalhoAceitavel(agente) || !valorCabecalhoAceitavel(cookie)) {
        registra("http", "pedido recusado: controle ou branco no endere\xE7o ou nos cabe\xE7" "alhos");
        marcaFalha(FalhaDownload::endereco);
        return false;
    }
    if (!esquemaAceito(url)) {
        avisa(textoEsquema);
        marcaFalha(FalhaDownload::endereco);
        return false;
    }
    const std::string caminho = caminhoHost(nomeArquivo);
    if (caminho.empty()) {
        marcaFalha(FalhaDownload::gravacao);
        return false;
    }

    bool clique = cliqueInicial;
    GuardaVigia guarda;
    vg = Vigilancia{};
    vg.clique = &clique;
    std::string atual = url;
    int redirecionamentos = 0;
    bool resultado = false;
    for (;;) {
        tUrlHttp u;
        uint16_t porta = 0;
        if (!analisaUrl(atual, u) || (!u.porta.empty() && !lePorta(u.porta, porta))) {
            marcaFalha(FalhaDownload::endereco);
            break;
        }
        if (u.porta.empty()) porta = u.seguro ? 443 : 80;

        if (!iniciaRede()) {
            avisa(textoSemRede);
            marcaFalha(FalhaDownload::semConexao);
            break;
        }
        entraFase(Fase::conexao);
        int32_t s = u.seguro ? conectaSsl(u.host, porta) : conectaTcp(u.host, porta);
        if (s < 0) {
            terminaRede();
            if (vg.parada == Parada::nenhuma && conexaoEsgotouTempo()) avisa(textoTempoConexao);
            marcaFalha(falhaDaConexao());
            break;
        }
        // o arquivo que já existe é retomado a partir do seu tamanho
        int64_t existente = -1;
        struct stat st {};
        bool pedidoOk = true;
        if (stat(caminho.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) pedidoOk = false;
            existente = static_cast<int64_t>(st.st_size);
        }
        pedidoOk = pedidoOk && enviaLinha(s, "GET " + u.caminho + " HTTP/1.0") &&
                   enviaLinha(s, "User-Agent: " + agente) && enviaLinha(s, "Accept: */*") &&
                   enviaLinha(s, "Host: " + u.host) && enviaLinha(s, "Connection: close");
        if (pedidoOk && existente >= 0) pedidoOk = enviaLinha(s, "Range: bytes=" + std::to_string(existente) + "-");
        if (pedidoOk && !cookie.empty()) pedidoOk = enviaLinha(s, "Cookie: " + cookie);
        if (pedidoOk) pedidoOk = enviaLinha(s, "");

        tResultadoResposta resposta;
        if (pedidoOk) resposta = recebeRespostaHttp(s, nomeArquivo, caminho, clique, existente);
        else marcaFalha(vg.parada != Parada::nenhuma ? falhaDaParada(vg.parada) : FalhaDownload::semConexao);
        fechaSocket(s);
        terminaRede();
        if (!resposta.redireciona) {
            resultado = resposta.completo;
            break;
        }
        if (++redirecionamentos > maximoRedirecionamentos) {
            registra("http", "redirecionamentos demais");
            marcaFalha(FalhaDownload::redirecionamentos);
            break;
        }
        std::string novo = resolveLocal(atual, resposta.local);
        if (!urlAceitavel(novo)) {
            marcaFalha(FalhaDownload::redirecionamentoRecusado);
            break;
        }
        if (!esquemaAceito(novo)) {
            avisa(textoRedirEsquema);
            marcaFalha(FalhaDownload::redirecionamentoRecusado);
            break;
        }
        tUrlHttp destino;
        if (u.seguro && analisaUrl(novo, destino) && !destino.seguro) {
            avisa(textoRedirInseguro);
            marcaFalha(FalhaDownload::redirecionamentoRecusado);
            break;
        }
        atual = novo;
    }
    if (!resultado) marcaFalha(FalhaDownload::incompleta);
    else falhaAtual = FalhaDownload::nenhuma;
    return resultado;
}

// O teto do corpo enquanto vive.
struct GuardaTeto {
    int64_t anterior;
    explicit GuardaTeto(int64_t teto) : anterior(tetoCorpo) { tetoCorpo = teto > 0 ? teto : 0; }
    ~GuardaTeto() { tetoCorpo = anterior; }
    GuardaTeto(const GuardaTeto&) = delete;
    GuardaTeto& operator=(const GuardaTeto&) = delete;
};

}  // namespace

bool trazDaRede(const std::string& url, const std::string& nomeArquivo, bool clique, const std::string& agente,
                const std::string& cookie) {
    GuardaTeto teto(0);
    return baixaUrl(url, nomeArquivo, clique, agente, cookie);
}

bool trazDaRedeAte(const std::string& url, const std::string& nomeArquivo, bool clique, const std::string& agente,
                   const std::string& cookie, int64_t tamanhoMaximo) {
    GuardaTeto teto(tamanhoMaximo);
    return baixaUrl(url, nomeArquivo, clique, agente, cookie);
}

bool trazDaRedeCalado(const std::string& url, const std::string& nomeArquivo, const std::string& agente,
                      int limiteMs, int64_t tamanhoMaximo) {
    // um pedido pequeno: a troca inteira vale limiteMs
    GuardaTeto teto(tamanhoMaximo);
    const tLimitesHttp anteriores = limites;
    tLimitesHttp curtos = limites;
    curtos.prazoRespostaMs = limiteMs;
    curtos.janelaProgressoMs = limiteMs;
    curtos.progressoMinimo = 1;
    defineLimitesHttp(curtos);
    defineTempoMaximoConexao(limiteMs);
    calado = true;
    comPrazoTotal = limiteMs > 0;
    prazoTotal = Relogio::now() + Ms(limiteMs);
    bool r = baixaUrl(url, nomeArquivo, false, agente, "");
    comPrazoTotal = false;
    calado = false;
    defineTempoMaximoConexao(0);
    defineLimitesHttp(anteriores);
    return r;
}
