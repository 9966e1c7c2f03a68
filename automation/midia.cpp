// midia: o tocador de mídia sobre o playbin do GStreamer. Cada mídia (as do
// MCI, por apelido, e a rádio do visualizador) é um playbin cujo som sai por
// um appsink em amostras de 16 bits e entra num fluxo contínuo da nossa saída
// de áudio.
//
// As linhas do GStreamer só marcam átomos e postam msgMidia; o tratador, na
// linha principal, lê o barramento de cada mídia e decide tudo o que o
// usuário vê e ouve. Uma linha de relógio posta msgMidia a cada 250 ms
// enquanto há mídia aberta, para os limites de tempo (conexão e parada).
#include "automation/midia.h"

#include <gio/gio.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/OvCrt.h"
#include "net/diretorioAberto.h"
#include "net/ovhttp.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/relogio/relogio.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"

namespace {

// --- limites -----------------------------------------------------------------------------
constexpr int limiteConexaoPadraoMs = 15000;  // do pedido de tocar até a primeira amostra
constexpr int limiteParadaPadraoMs = 10000;   // tocando, sem amostra nova
int limiteConexaoMs = limiteConexaoPadraoMs;
int limiteParadaMs = limiteParadaPadraoMs;
constexpr int limiteListaMs = 10000;     // download de uma lista .m3u/.pls (silêncio do servidor)
constexpr int intervaloRelogioMs = 250;
constexpr size_t maximoMidias = 16;         // mídias abertas pelo MCI
constexpr size_t maximoAvisos = 64;
constexpr size_t maximoEntradasLista = 5;   // entradas de uma lista tentadas, em ordem
constexpr uintmax_t tamanhoMaximoLista = 256 * 1024;
constexpr size_t tamanhoMaximoComando = 4096;
constexpr size_t tamanhoMaximoResposta = 1023;

// Texto do sistema escrito em UTF-8 no fonte -> ANSI.
std::string ansi(std::string_view utf8) {
    std::string r;
    return utf8ParaAnsi(utf8, r) ? r : std::string(utf8);
}

// Etiquetas e nomes do GStreamer (UTF-8, ou Latin-1 de uma rádio antiga) -> ANSI.
std::string ansiDeEtiqueta(const char* s) {
    std::string r;
    if (!s) return r;
    if (utf8ParaAnsi(s, r)) return r;
    return s;
}

// Texto para o registro: endereços sem usuário e senha nem consulta, que
// podem levar segredos (a chave de ouvinte de uma rádio).
std::string semSegredos(const std::string& texto) {
    std::string r;
    size_t i = 0;
    while (i < texto.size()) {
        size_t p = texto.find("://", i);
        if (p == std::string::npos) {
            r += texto.substr(i);
            break;
        }
        r += texto.substr(i, p + 3 - i);
        size_t fim = texto.find_first_of(" \t\"'<>", p + 3);
        if (fim == std::string::npos) fim = texto.size();
        std::string endereco = texto.substr(p + 3, fim - p - 3);
        size_t barra = endereco.find_first_of("/?#");
        size_t arroba = endereco.rfind('@', barra == std::string::npos ? endereco.size() : barra);
        if (arroba != std::string::npos && (barra == std::string::npos || arroba < barra))
            endereco = endereco.substr(arroba + 1);
        endereco = endereco.substr(0, endereco.find_first_of("?#"));
        r += endereco;
        i = fim;
    }
    return r;
}

// Mensagens faladas das falhas.
namespace textos {
const char* const semConexao = "Não foi possível conectar à rádio.";
const char* const naoEncontrada = "Endereço da rádio não encontrado.";
const char* const erroHttp = "A rádio respondeu com o erro ";
const char* const semResposta = "A rádio não respondeu.";
const char* const parou = "A transmissão parou de chegar.";
const char* const semPlugin = "Formato de som não suportado.";
const char* const naoEhSom = "O endereço não traz som.";
const char* const hls = "Transmissão em partes (HLS) não suportada.";
const char* const listaVazia = "A lista não tem nenhuma rádio tocável.";
const char* const listaFalhou = "Não foi possível baixar a lista da rádio.";
const char* const arquivoAusente = "Arquivo de som não encontrado.";
const char* const arquivoInvalido = "O arquivo não pôde ser tocado.";
const char* const enderecoInvalido = "Endereço de som inválido.";
const char* const enderecoVazio = "Nenhum endereço para tocar.";
const char* const seguranca = "A conexão segura com a rádio falhou.";
const char* const decodificacao = "Erro ao tocar o som.";
const char* const semTocador = "O tocador de mídia não está disponível.";
}  // namespace textos

// --- o que as linhas do GStreamer dividem com a linha principal ----------------------------

struct Compartilhado {
    int id = 0;
    std::atomic<int> fluxo{0};
    std::atomic<bool> avisoPendente{false};
    std::atomic<bool> primeira{false};      // a primeira amostra chegou à saída
    std::atomic<bool> tocar{false};         // pediram para tocar (a pré-rolagem já vai para a saída)
    std::atomic<uintptr_t> preRolado{0};    // buffer da pré-rolagem já entregue (só comparado)
    std::atomic<int64_t> ultimoDadoMs{0};
    std::mutex trava;
    std::string tituloDemux;                // título visto num demultiplexador (UTF-8)
    bool tituloNovo = false;
};
using RefCompartilhado = std::shared_ptr<Compartilhado>;

// Um pedido de atenção à linha principal (um só pendente por mídia).
void acorda(Compartilhado& c) {
    if (!c.avisoPendente.exchange(true)) postaMensagem(msgMidia, c.id);
}

RefCompartilhado& deDados(gpointer u) { return *static_cast<RefCompartilhado*>(u); }
gpointer novaRef(const RefCompartilhado& c) { return new RefCompartilhado(c); }
void soltaRef(gpointer u, GClosure* = nullptr) { delete static_cast<RefCompartilhado*>(u); }
void soltaRefSimples(gpointer u) { delete static_cast<RefCompartilhado*>(u); }

GstBusSyncReply aoMensagemBarramento(GstBus*, GstMessage*, gpointer u) {
    acorda(*deDados(u));
    return GST_BUS_PASS;
}

// Entrega as amostras de um buffer à saída; devolve os bytes aceitos.
size_t entrega(Compartilhado& c, GstBuffer* b) {
    size_t aceitos = 0;
    GstMapInfo mapa;
    if (b && gst_buffer_map(b, &mapa, GST_MAP_READ)) {
        c.ultimoDadoMs = relogioMs();
        aceitos = escreveFluxoAudio(c.fluxo.load(), mapa.data, mapa.size);
        c.ultimoDadoMs = relogioMs();
        gst_buffer_unmap(b, &mapa);
    }
    if (aceitos > 0 && !c.primeira.exchange(true)) acorda(c);
    return aceitos;
}

GstFlowReturn aoAmostra(GstAppSink* sink, gpointer u) {
    Compartilhado& c = *deDados(u);
    GstSample* a = gst_app_sink_pull_sample(sink);
    if (!a) return GST_FLOW_OK;
    GstBuffer* b = gst_sample_get_buffer(a);
    // o primeiro buffer tocado é o da pré-rolagem: já foi entregue
    if (c.preRolado.exchange(0) != reinterpret_cast<uintptr_t>(b)) entrega(c, b);
    gst_sample_unref(a);
    return GST_FLOW_OK;
}

// Pré-rolagem com ordem de tocar: o primeiro buffer vai para a saída já, sem
// esperar a troca de estado do pipeline inteiro.
GstFlowReturn aoPreRolagem(GstAppSink* sink, gpointer u) {
    Compartilhado& c = *deDados(u);
    if (!c.tocar.load()) return GST_FLOW_OK;
    GstSample* a = gst_app_sink_pull_preroll(sink);
    if (!a) return GST_FLOW_OK;
    GstBuffer* b = gst_sample_get_buffer(a);
    if (entrega(c, b) > 0) c.preRolado = reinterpret_cast<uintptr_t>(b);
    gst_sample_unref(a);
    return GST_FLOW_OK;
}

// Títulos que os demultiplexadores mandam rio abaixo (o título ICY se perde
// antes do fim da cadeia de decodificação): guardados e avisados.
GstPadProbeReturn aoEventoDemux(GstPad*, GstPadProbeInfo* info, gpointer u) {
    GstEvent* e = GST_PAD_PROBE_INFO_EVENT(info);
    if (e && GST_EVENT_TYPE(e) == GST_EVENT_TAG) {
        GstTagList* t = nullptr;
        gst_event_parse_tag(e, &t);
        gchar* s = nullptr;
        if (t && gst_tag_list_get_string(t, GST_TAG_TITLE, &s)) {
            Compartilhado& c = *deDados(u);
            bool novo;
            {
                std::lock_guard<std::mutex> g(c.trava);
                novo = c.tituloDemux != s;
                if (novo) {
                    c.tituloDemux = s;
                    c.tituloNovo = true;
                }
            }
            if (novo) acorda(c);
        }
        g_free(s);
    }
    return GST_PAD_PROBE_OK;
}

void aoPadDemux(GstElement*, GstPad* pad, gpointer u) {
    if (GST_PAD_IS_SRC(pad))
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, aoEventoDemux, novaRef(deDados(u)),
                          soltaRefSimples);
}

void aoElementoNovo(GstBin*, GstBin*, GstElement* elemento, gpointer u) {
    GstElementFactory* f = gst_element_get_factory(elemento);
    const gchar* classe = f ? gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (classe && std::strstr(classe, "Demux"))
        g_signal_connect_data(elemento, "pad-added", G_CALLBACK(aoPadDemux), novaRef(deDados(u)), soltaRef,
                              GConnectFlags(0));
}

// As autoridades de SSL_CERT_FILE, lidas uma vez por arquivo (o do sistema
// tem centenas de certificados). nullptr: as do sistema. Chamado pelas
// linhas do GStreamer.
GTlsDatabase* autoridadesTls() {
    static std::mutex trava;
    static std::string lido;
    static GTlsDatabase* banco = nullptr;
    const char* arquivo = std::getenv("SSL_CERT_FILE");
    std::string agora = arquivo ? arquivo : "";
    std::lock_guard<std::mutex> g(trava);
    if (agora != lido) {
        if (banco) g_object_unref(banco);
        banco = nullptr;
        lido = agora;
        GError* e = nullptr;
        if (!agora.empty()) banco = g_tls_file_database_new(agora.c_str(), &e);
        if (e) g_error_free(e);
    }
    return banco ? G_TLS_DATABASE(g_object_ref(banco)) : nullptr;
}

// A fonte HTTP: nosso nome, os limites dela abaixo dos nossos, e o TLS
// verificado com as mesmas autoridades do nosso TLS (SSL_CERT_FILE, quando
// definido, como no OpenSSL; senão as do sistema).
void aoFonte(GstElement*, GstElement* fonte, gpointer) {
    GObjectClass* k = G_OBJECT_GET_CLASS(fonte);
    if (g_object_class_find_property(k, "user-agent")) g_object_set(fonte, "user-agent", "Sintoniza", nullptr);
    if (g_object_class_find_property(k, "timeout")) g_object_set(fonte, "timeout", 10u, nullptr);
    if (!g_object_class_find_property(k, "tls-database")) return;
    g_object_set(fonte, "ssl-strict", TRUE, nullptr);
    gchar* local = nullptr;
    g_object_get(fonte, "location", &local, nullptr);
    bool seguro = local && g_ascii_strncasecmp(local, "https:", 6) == 0;
    g_free(local);
    if (GTlsDatabase* b = seguro ? autoridadesTls() : nullptr) {
        g_object_set(fonte, "tls-database", b, nullptr);
        g_object_unref(b);
    }
}

// --- as mídias (linha principal) -------------------------------------------------------------

enum class Modo { parado, tocando, pausado };

struct Midia {
    int id = 0;
    std::string alias;   // em maiúsculas (a chave do MCI); vazio na rádio
    bool radio = false;
    bool autoFecha = false;            // aberta por "play ARQUIVO": fecha no fim
    std::vector<std::string> candidatas;  // endereços (URI) a tentar, em ordem
    size_t indice = 0;
    bool rede = false;
    bool listaTentada = false;
    GstElement* playbin = nullptr;
    uint64_t geracao = 0;              // muda a cada playbin montado
    RefCompartilhado c;
    Modo modo = Modo::parado;
    bool fim = false;
    int64_t inicioMs = 0;              // quando pediu para tocar (até a primeira amostra)
    bool avisouTocando = false;
    std::string erro;                  // ANSI
    std::string faltaPlugin;           // formato (caps) de um plugin que falta
    std::string titulo, emissora;      // ANSI
    double volume = 1.0;
    bool mudo = false;
};

std::map<int, std::unique_ptr<Midia>> midias;
int proximoId = 1;
int idRadio = 0;
std::deque<AvisoMidia> avisos;
bool gstPronto = false;
bool gstFalhou = false;
bool tratadorInstalado = false;

// Relógio dos limites: posta msgMidia (a = 0) enquanto houver mídia aberta.
class Relogio {
public:
    ~Relogio() { para(); }
    void inicia() {
        if (linha_.joinable()) return;
        parar_ = false;
        linha_ = std::thread([this] {
            std::unique_lock<std::mutex> g(trava_);
            while (!parar_) {
                acordar_.wait_for(g, std::chrono::milliseconds(intervaloRelogioMs));
                if (!parar_) postaMensagem(msgMidia, 0);
            }
        });
    }
    void para() {
        {
            std::lock_guard<std::mutex> g(trava_);
            parar_ = true;
        }
        acordar_.notify_all();
        if (linha_.joinable()) linha_.join();
    }

private:
    std::thread linha_;
    std::mutex trava_;
    std::condition_variable acordar_;
    bool parar_ = false;
} relogio;

void empilhaAviso(TipoAvisoMidia tipo, const std::string& texto) {
    if (avisos.size() >= maximoAvisos) avisos.pop_front();
    avisos.push_back({tipo, texto});
}

void trataMensagemMidia(intptr_t a, intptr_t);

bool iniciaGst() {
    if (gstPronto) return true;
    if (gstFalhou) return false;
    GError* e = nullptr;
    if (!gst_init_check(nullptr, nullptr, &e)) {
        registra("midia", std::string("GStreamer indispon\xEDvel: ") + (e ? e->message : ""));
        if (e) g_error_free(e);
        gstFalhou = true;
        return false;
    }
    gstPronto = true;
    if (!tratadorInstalado) {
        instalaTratador(msgMidia, trataMensagemMidia);
        tratadorInstalado = true;
    }
    return true;
}

Midia* achaPorId(int id) {
    auto it = midias.find(id);
    return it == midias.end() ? nullptr : it->second.get();
}

Midia* achaPorAlias(const std::string& aliasMaiusculo) {
    for (auto& [id, m] : midias)
        if (!m->radio && m->alias == aliasMaiusculo) return m.get();
    return nullptr;
}

size_t midiasDoMci() {
    return static_cast<size_t>(std::count_if(midias.begin(), midias.end(), [](auto& p) { return !p.second->radio; }));
}

// --- endereços --------------------------------------------------------------------------------

bool comecaSemCaixa(std::string_view t, std::string_view prefixo) {
    return t.size() >= prefixo.size() && maiusculas(t.substr(0, prefixo.size())) == maiusculas(prefixo);
}

bool ehRede(std::string_view t) { return comecaSemCaixa(t, "http://") || comecaSemCaixa(t, "https://"); }

// Bytes acima de 127 (e o que não pode ir numa URI) viram %XX.
std::string escapaUri(std::string_view utf8) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string r;
    for (unsigned char ch : utf8) {
        if (ch > 127 || ch == '"' || ch == '<' || ch == '>' || ch == '\\' || ch == '^' || ch == '`' || ch == '{' ||
            ch == '|' || ch == '}') {
            r += '%';
            r += hex[ch >> 4];
            r += hex[ch & 15];
        } else {
            r += static_cast<char>(ch);
        }
    }
    return r;
}

// Caminho do endereço (sem consulta nem fragmento), em maiúsculas.
std::string caminhoMaiusculo(const std::string& endereco) {
    std::string c = endereco.substr(0, endereco.find_first_of("?#"));
    return maiusculas(c);
}

bool terminaCom(const std::string& t, std::string_view fim) {
    return t.size() >= fim.size() && t.compare(t.size() - fim.size(), fim.size(), fim) == 0;
}

bool pareceLista(const std::string& endereco) {
    std::string c = caminhoMaiusculo(endereco);
    return terminaCom(c, ".M3U") || terminaCom(c, ".M3U8") || terminaCom(c, ".PLS");
}

// Um endereço do usuário (ANSI): http(s), ou um caminho Windows de arquivo.
// Devolve a URI para o GStreamer e, para arquivos, o caminho no hospedeiro.
bool uriDe(const std::string& enderecoAnsi, std::string& uri, std::string& caminho, std::string& erro) {
    std::string e = apara(enderecoAnsi);
    if (e.size() >= 2 && e.front() == '"' && e.back() == '"') e = apara(std::string_view(e).substr(1, e.size() - 2));
    uri.clear();
    caminho.clear();
    if (e.empty()) {
        erro = ansi(textos::enderecoVazio);
        return false;
    }
    if (ehRede(e)) {
        tUrlHttp u;
        if (!urlAceitavel(e) || !analisaUrl(e, u)) {
            erro = ansi(textos::enderecoInvalido);
            return false;
        }
        uri = escapaUri(ansiParaUtf8(e));
        if (!gst_uri_is_valid(uri.c_str())) {
            erro = ansi(textos::enderecoInvalido);
            return false;
        }
        return true;
    }
    // outro esquema (ftp, rtsp, fd...) não é aceito
    size_t p = e.find("://");
    if (p != std::string::npos && p > 1) {
        erro = ansi(textos::enderecoInvalido);
        return false;
    }
    caminho = caminhoHost(e);
    struct stat st {};
    if (caminho.empty() || stat(caminho.c_str(), &st) != 0) {
        erro = ansi(textos::arquivoAusente);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        erro = ansi(textos::arquivoInvalido);
        return false;
    }
    gchar* u = gst_filename_to_uri(caminho.c_str(), nullptr);
    if (!u) {
        erro = ansi(textos::enderecoInvalido);
        return false;
    }
    uri = u;
    g_free(u);
    return true;
}

// --- listas .m3u e .pls ----------------------------------------------------------------------

// Entradas de uma lista, na ordem: M3U (linhas que não são comentário) ou PLS (FileN=).
std::vector<std::string> entradasLista(const std::string& texto, bool& hls) {
    std::vector<std::string> linhas;
    size_t i = 0;
    while (i < texto.size()) {
        size_t f = texto.find_first_of("\r\n", i);
        if (f == std::string::npos) f = texto.size();
        linhas.push_back(apara(std::string_view(texto).substr(i, f - i)));
        i = f + 1;
    }
    hls = false;
    bool pls = false;
    for (auto& l : linhas) {
        if (l.empty()) continue;
        std::string m = maiusculas(l);
        if (m.rfind("\xEF\xBB\xBF", 0) == 0) m = m.substr(3);  // marca de ordem de bytes
        pls = m == "[PLAYLIST]";
        break;
    }
    std::vector<std::string> r;
    if (pls) {
        std::map<long, std::string> arquivos;
        for (auto& l : linhas) {
            std::string m = maiusculas(l);
            if (m.rfind("FILE", 0) != 0) continue;
            size_t igual = l.find('=');
            if (igual == std::string::npos) continue;
            char* fim = nullptr;
            long n = std::strtol(l.c_str() + 4, &fim, 10);
            if (fim != l.c_str() + igual || n <= 0) continue;
            std::string v = apara(std::string_view(l).substr(igual + 1));
            if (!v.empty() && !arquivos.count(n)) arquivos[n] = v;
        }
        for (auto& [n, v] : arquivos) r.push_back(v);
        return r;
    }
    for (auto& l : linhas) {
        std::string v = l;
        if (v.rfind("\xEF\xBB\xBF", 0) == 0) v = v.substr(3);
        if (v.rfind("#EXT-X-", 0) == 0) hls = true;
        if (v.empty() || v[0] == '#') continue;
        r.push_back(v);
    }
    return r;
}

// Lê um arquivo pequeno do hospedeiro; falso quando falta ou é grande demais.
bool leArquivoPequeno(const std::string& caminho, std::string& texto) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(caminho, ec)) return false;
    uintmax_t tamanho = std::filesystem::file_size(caminho, ec);
    if (ec || tamanho > tamanhoMaximoLista) return false;
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    if (!f) return false;
    texto.resize(static_cast<size_t>(tamanho));
    size_t n = std::fread(texto.data(), 1, texto.size(), f);
    std::fclose(f);
    texto.resize(n);
    return true;
}

// Baixa a lista com o nosso HTTP para uma pasta temporária.
bool baixaLista(const std::string& url, std::string& texto) {
    char modelo[] = "/tmp/sintoniza-lista-XXXXXX";
    if (!mkdtemp(modelo)) return false;
    std::string pasta = modelo;
    std::string arquivo = pasta + "/lista";
    bool ok = trazDaRedeCalado(url, caminhoWindows(arquivo), agenteDiretorio(), limiteListaMs);
    ok = ok && leArquivoPequeno(arquivo, texto);
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
    return ok;
}

// Troca o endereço de uma lista pelas suas entradas tocáveis.
bool resolveLista(const std::string& enderecoAnsi, const std::string& caminhoLocal, std::vector<std::string>& saida,
                  std::string& erro) {
    std::string texto;
    bool remota = caminhoLocal.empty();
    if (remota ? !baixaLista(enderecoAnsi, texto) : !leArquivoPequeno(caminhoLocal, texto)) {
        erro = ansi(remota ? textos::listaFalhou : textos::arquivoInvalido);
        return false;
    }
    bool hls = false;
    std::vector<std::string> entradas = entradasLista(texto, hls);
    if (hls) {
        erro = ansi(textos::hls);
        return false;
    }
    std::string pastaLista = remota ? "" : caminhoLocal.substr(0, caminhoLocal.find_last_of('/') + 1);
    for (std::string e : entradas) {
        if (saida.size() >= maximoEntradasLista) break;
        std::string ea;
        if (ehUtf8ComAcentos(e) && utf8ParaAnsi(e, ea)) e = ea;
        std::string alvo;
        if (ehRede(e)) alvo = e;
        else if (remota) alvo = e.find("://") == std::string::npos ? resolveLocal(enderecoAnsi, e) : "";
        else if (e.find("://") == std::string::npos)
            alvo = (e[0] == '/' || pareceCaminhoWindows(e)) ? e : caminhoWindows(pastaLista + ansiParaUtf8(e));
        // de uma lista da rede só vêm endereços da rede; listas dentro de listas não são seguidas
        if (alvo.empty() || (remota && !ehRede(alvo)) || pareceLista(alvo)) continue;
        if (alvo[0] == '/') alvo = caminhoWindows(alvo);
        std::string uri, caminho, e2;
        if (uriDe(alvo, uri, caminho, e2)) saida.push_back(uri);
    }
    if (saida.empty()) {
        erro = ansi(textos::listaVazia);
        return false;
    }
    return true;
}

// --- o playbin ---------------------------------------------------------------------------------

void desmonta(Midia& m) {
    if (m.c) {
        int f = m.c->fluxo.exchange(0);
        if (f) fechaFluxoAudio(f);  // quem escreve é solto antes de parar as linhas
    }
    if (m.playbin) {
        gst_element_set_state(m.playbin, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(m.playbin);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_bus_set_flushing(bus, TRUE);
        gst_object_unref(bus);
        gst_object_unref(m.playbin);
        m.playbin = nullptr;
    }
}

void abreFluxo(Midia& m) {
    if (!m.c || m.c->fluxo.load()) return;
    int f = abreFluxoAudio();
    if (f) volumeFluxoAudio(f, m.mudo ? 0 : m.volume);
    m.c->fluxo = f;
}

// Monta o playbin para a candidata atual. Falso com o erro quando não dá.
bool monta(Midia& m) {
    desmonta(m);
    m.c = std::make_shared<Compartilhado>();
    m.c->id = m.id;
    m.faltaPlugin.clear();
    m.avisouTocando = false;
    m.fim = false;
    GstElement* pb = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!pb || !sink) {
        if (pb) gst_object_unref(pb);
        if (sink) gst_object_unref(sink);
        m.erro = ansi(textos::semTocador);
        return false;
    }
    abreFluxo(m);
    FormatoAudio f = formatoFluxoAudio();
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                        "interleaved", "rate", G_TYPE_INT, f.taxa, "channels", G_TYPE_INT, f.canais,
                                        nullptr);
    // no dispositivo de verdade o anel dá o ritmo; nas outras saídas, o relógio
    bool ritmado = fluxoAudioRitmado(m.c->fluxo.load());
    g_object_set(sink, "caps", caps, "sync", ritmado ? FALSE : TRUE, "max-buffers", 8u, "drop", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks cb{};
    cb.new_sample = aoAmostra;
    cb.new_preroll = aoPreRolagem;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, novaRef(m.c), soltaRefSimples);
    // só o som: sem vídeo nem legendas; o volume é o nosso
    g_object_set(pb, "audio-sink", sink, "flags", 0x2, "uri", m.candidatas[m.indice].c_str(), nullptr);
    g_signal_connect_data(pb, "deep-element-added", G_CALLBACK(aoElementoNovo), novaRef(m.c), soltaRef,
                          GConnectFlags(0));
    g_signal_connect(pb, "source-setup", G_CALLBACK(aoFonte), nullptr);
    GstBus* bus = gst_element_get_bus(pb);
    gst_bus_set_sync_handler(bus, aoMensagemBarramento, novaRef(m.c), soltaRefSimples);
    gst_object_unref(bus);
    m.playbin = GST_ELEMENT(gst_object_ref_sink(pb));
    ++m.geracao;
    m.rede = ehRede(m.candidatas[m.indice]);
    registra("midia", "abre " + semSegredos(m.candidatas[m.indice]));
    return true;
}

void comeca(Midia& m) {
    if (!m.playbin) return;
    abreFluxo(m);
    pausaFluxoAudio(m.c->fluxo.load(), false);
    m.c->tocar = true;
    m.modo = Modo::tocando;
    m.fim = false;
    if (!m.c->primeira.load()) m.inicioMs = relogioMs();
    m.c->ultimoDadoMs = relogioMs();
    // as mensagens de buffer da rede não pausam o playbin: a linha principal
    // pode estar ocupada (ESPERA) e o anel da saída já dá folga
    gst_element_set_state(m.playbin, GST_STATE_PLAYING);
}

void fechaMidia(int id);

// Uma falha: tenta a próxima entrada da lista (antes de qualquer som), senão para e avisa.
void falha(Midia& m, const std::string& texto) {
    registra("midia", "falha: " + texto);
    bool semSom = !m.c || !m.c->primeira.load();
    if (semSom && m.indice + 1 < m.candidatas.size()) {
        ++m.indice;
        bool tocava = m.modo == Modo::tocando;
        if (monta(m)) {
            if (tocava) comeca(m);
            else gst_element_set_state(m.playbin, GST_STATE_PAUSED);
            return;
        }
    }
    desmonta(m);
    m.erro = texto;
    m.modo = Modo::parado;
    if (m.radio) empilhaAviso(TipoAvisoMidia::erro, texto);
    if (m.autoFecha) fechaMidia(m.id);
}

// Número do estado HTTP no texto de depuração da fonte ("Not Found (404), URL: ...").
int estadoHttp(const char* depuracao) {
    if (!depuracao) return 0;
    const char* p = std::strstr(depuracao, "), URL:");
    if (!p) return 0;
    const char* a = p;
    while (a > depuracao && a[-1] != '(') --a;
    return std::atoi(a);
}

bool ehFormatoDeLista(const std::string& caps) {
    return caps.find("text/uri-list") != std::string::npos || caps.find("mpegurl") != std::string::npos ||
           caps.find("scpls") != std::string::npos;
}

void resolveComoLista(Midia& m);

void trataErro(Midia& m, GstMessage* msg) {
    GError* e = nullptr;
    gchar* dep = nullptr;
    gst_message_parse_error(msg, &e, &dep);
    int http = estadoHttp(dep);
    registra("midia", std::string("erro do GStreamer: ") + (e ? e->message : "") + " (" + std::to_string(http) + ")");
    std::string texto;
    if (!m.faltaPlugin.empty()) {
        if (ehFormatoDeLista(m.faltaPlugin) && !m.listaTentada && m.rede) {
            g_error_free(e);
            g_free(dep);
            resolveComoLista(m);
            return;
        }
        texto = (m.faltaPlugin.rfind("audio/", 0) == 0 || m.faltaPlugin.rfind("application/ogg", 0) == 0)
                    ? textos::semPlugin
                    : textos::naoEhSom;
    } else if (e && e->domain == GST_RESOURCE_ERROR && m.rede) {
        if (http == 404 || http == 410) texto = textos::naoEncontrada;
        else if (http >= 400) texto = std::string(textos::erroHttp) + std::to_string(http) + ".";
        else if (dep && (std::strstr(dep, "TLS") || std::strstr(dep, "certificate") || std::strstr(dep, "ssl")))
            texto = textos::seguranca;
        else texto = textos::semConexao;
    } else if (e && e->domain == GST_RESOURCE_ERROR) {
        texto = e->code == GST_RESOURCE_ERROR_NOT_FOUND ? textos::arquivoAusente : textos::arquivoInvalido;
    } else if (e && e->domain == GST_CORE_ERROR && e->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        texto = textos::semPlugin;
    } else if (e && e->domain == GST_STREAM_ERROR &&
               (e->code == GST_STREAM_ERROR_TYPE_NOT_FOUND || e->code == GST_STREAM_ERROR_WRONG_TYPE)) {
        texto = textos::naoEhSom;
    } else if (e && e->domain == GST_STREAM_ERROR && e->code == GST_STREAM_ERROR_CODEC_NOT_FOUND) {
        texto = textos::semPlugin;
    } else {
        texto = textos::decodificacao;
    }
    if (e) g_error_free(e);
    g_free(dep);
    falha(m, ansi(texto));
}

// O servidor mandou uma lista sem extensão no endereço: baixa e toca a primeira entrada.
void resolveComoLista(Midia& m) {
    m.listaTentada = true;
    std::string url;
    if (!utf8ParaAnsi(m.candidatas[m.indice], url)) url = m.candidatas[m.indice];
    std::vector<std::string> entradas;
    std::string erro;
    bool tocava = m.modo == Modo::tocando;
    desmonta(m);
    if (!resolveLista(url, "", entradas, erro)) {
        m.indice = m.candidatas.size();
        falha(m, erro);
        return;
    }
    m.candidatas = std::move(entradas);
    m.indice = 0;
    if (!monta(m)) {
        falha(m, m.erro);
        return;
    }
    if (tocava) comeca(m);
    else gst_element_set_state(m.playbin, GST_STATE_PAUSED);
}

void trataEtiquetas(Midia& m, GstTagList* t) {
    gchar* s = nullptr;
    if (gst_tag_list_get_string(t, GST_TAG_ORGANIZATION, &s)) {
        std::string v = ansiDeEtiqueta(s);
        if (!v.empty() && v != m.emissora) {
            m.emissora = v;
            if (m.radio && m.titulo.empty()) empilhaAviso(TipoAvisoMidia::titulo, v);
        }
    }
    g_free(s);
    s = nullptr;
    if (gst_tag_list_get_string(t, GST_TAG_TITLE, &s)) {
        std::string v = ansiDeEtiqueta(s);
        if (!v.empty() && v != m.titulo) {
            m.titulo = v;
            if (m.radio) empilhaAviso(TipoAvisoMidia::titulo, v);
        }
    }
    g_free(s);
}

void trataBarramento(Midia& m) {
    if (!m.playbin) return;
    GstBus* bus = gst_element_get_bus(m.playbin);
    const int id = m.id;
    const uint64_t geracao = m.geracao;
    while (GstMessage* msg = gst_bus_pop(bus)) {
        switch (GST_MESSAGE_TYPE(msg)) {
            case GST_MESSAGE_ERROR:
                trataErro(m, msg);
                break;
            case GST_MESSAGE_EOS:
                registra("midia", "fim");
                m.fim = true;
                m.modo = Modo::parado;
                if (m.radio) empilhaAviso(TipoAvisoMidia::fim, "");
                if (m.autoFecha) fechaMidia(id);
                break;
            case GST_MESSAGE_TAG: {
                GstTagList* t = nullptr;
                gst_message_parse_tag(msg, &t);
                if (t) {
                    trataEtiquetas(m, t);
                    gst_tag_list_unref(t);
                }
                break;
            }
            case GST_MESSAGE_ELEMENT: {
                const GstStructure* s = gst_message_get_structure(msg);
                if (s && gst_structure_has_name(s, "missing-plugin")) {
                    GstCaps* caps = nullptr;
                    if (gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) && caps) {
                        gchar* c = gst_caps_to_string(caps);
                        m.faltaPlugin = c ? c : "?";
                        g_free(c);
                        gst_caps_unref(caps);
                    } else if (m.faltaPlugin.empty()) {
                        m.faltaPlugin = "?";
                    }
                }
                break;
            }
            default:
                break;
        }
        gst_message_unref(msg);
        // o tratamento pode ter fechado a mídia ou trocado o playbin
        if (!achaPorId(id) || m.geracao != geracao || !m.playbin) break;
    }
    gst_object_unref(bus);
}

// Atende uma mídia: barramento, primeira amostra, título dos demultiplexadores, limites de tempo.
void atende(Midia& m) {
    int id = m.id;
    if (m.c) m.c->avisoPendente = false;
    trataBarramento(m);
    if (!achaPorId(id) || !m.c) return;
    if (m.c->primeira.load() && !m.avisouTocando) {
        m.avisouTocando = true;
        registra("midia", "tocando");
        if (m.radio) empilhaAviso(TipoAvisoMidia::tocando, "");
    }
    {
        std::string t;
        {
            std::lock_guard<std::mutex> g(m.c->trava);
            if (m.c->tituloNovo) t = m.c->tituloDemux;
            m.c->tituloNovo = false;
        }
        if (!t.empty()) {
            std::string v = ansiDeEtiqueta(t.c_str());
            if (v != m.titulo) {
                m.titulo = v;
                if (m.radio) empilhaAviso(TipoAvisoMidia::titulo, v);
            }
        }
    }
    if (m.modo != Modo::tocando || !m.playbin || m.fim) return;
    int64_t agora = relogioMs();
    if (!m.c->primeira.load()) {
        if (agora - m.inicioMs > limiteConexaoMs) falha(m, ansi(m.rede ? textos::semResposta : textos::arquivoInvalido));
    } else if (agora - m.c->ultimoDadoMs.load() > limiteParadaMs) {
        falha(m, ansi(textos::parou));
    }
}

void trataMensagemMidia(intptr_t a, intptr_t) {
    if (a != 0) {
        if (Midia* m = achaPorId(static_cast<int>(a))) atende(*m);
        return;
    }
    std::vector<int> ids;
    for (auto& [id, m] : midias) ids.push_back(id);
    for (int id : ids)
        if (Midia* m = achaPorId(id)) atende(*m);
}

void fechaMidia(int id) {
    auto it = midias.find(id);
    if (it == midias.end()) return;
    std::unique_ptr<Midia> m = std::move(it->second);
    midias.erase(it);
    desmonta(*m);
    if (id == idRadio) idRadio = 0;
    if (midias.empty()) relogio.para();
}

// Cria uma mídia para o endereço (listas resolvidas) e monta o playbin.
Midia* criaMidia(const std::string& enderecoAnsi, bool radio, std::string& erro, bool* erroDeLista = nullptr) {
    if (erroDeLista) *erroDeLista = false;
    if (!iniciaGst()) {
        erro = ansi(textos::semTocador);
        return nullptr;
    }
    std::string uri, caminho;
    if (!uriDe(enderecoAnsi, uri, caminho, erro)) return nullptr;
    auto m = std::make_unique<Midia>();
    m->id = proximoId++;
    if (proximoId <= 0) proximoId = 1;
    m->radio = radio;
    std::string e = apara(enderecoAnsi);
    if (e.size() >= 2 && e.front() == '"' && e.back() == '"') e = apara(std::string_view(e).substr(1, e.size() - 2));
    if (pareceLista(e)) {
        m->listaTentada = true;
        if (!resolveLista(e, caminho, m->candidatas, erro)) {
            if (erroDeLista) *erroDeLista = true;
            return nullptr;
        }
    } else {
        m->candidatas.push_back(uri);
    }
    if (!monta(*m)) {
        erro = m->erro;
        return nullptr;
    }
    Midia* r = m.get();
    midias[r->id] = std::move(m);
    relogio.inicia();
    return r;
}

// --- MCI -------------------------------------------------------------------------------------

std::string respostaErro(const std::string& texto) {
    std::string r = ansi("erro: ") + texto;
    if (r.size() > tamanhoMaximoResposta) r.resize(tamanhoMaximoResposta);
    return r;
}

// Palavras do comando: brancos separam, aspas agrupam (e não ficam).
bool divide(const std::string& comando, std::vector<std::string>& palavras) {
    size_t i = 0;
    while (i < comando.size()) {
        unsigned char c = static_cast<unsigned char>(comando[i]);
        if (c <= 32) {
            ++i;
            continue;
        }
        if (c == '"') {
            size_t f = comando.find('"', i + 1);
            if (f == std::string::npos) return false;
            palavras.push_back(comando.substr(i + 1, f - i - 1));
            i = f + 1;
            continue;
        }
        size_t f = i;
        while (f < comando.size() && static_cast<unsigned char>(comando[f]) > 32 && comando[f] != '"') ++f;
        palavras.push_back(comando.substr(i, f - i));
        i = f;
    }
    return true;
}

bool numeroMci(const std::string& t, int64_t& v) {
    if (t.empty() || t.size() > 12) return false;
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

std::string textoModo(const Midia& m) {
    switch (m.modo) {
        case Modo::tocando: return "playing";
        case Modo::pausado: return "paused";
        default: return "stopped";
    }
}

int64_t posicaoMs(Midia& m) {
    if (!m.playbin) return 0;
    gint64 p = 0;
    if (m.fim) {
        gint64 d = 0;
        if (gst_element_query_duration(m.playbin, GST_FORMAT_TIME, &d) && d > 0) return d / GST_MSECOND;
    }
    if (!gst_element_query_position(m.playbin, GST_FORMAT_TIME, &p) || p < 0) return 0;
    return p / GST_MSECOND;
}

int64_t duracaoMs(Midia& m) {
    gint64 d = 0;
    if (!m.playbin || !gst_element_query_duration(m.playbin, GST_FORMAT_TIME, &d) || d < 0) return 0;
    return d / GST_MSECOND;
}

bool podeBuscar(Midia& m) {
    if (!m.playbin) return false;
    GstQuery* q = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean pode = FALSE;
    if (gst_element_query(m.playbin, q)) gst_query_parse_seeking(q, nullptr, &pode, nullptr, nullptr);
    gst_query_unref(q);
    return pode;
}

// Espera (drenando as mensagens) a pré-rolagem, um erro ou o limite da
// conexão; no limite, a mídia falha.
void esperaPreRolagem(int id) {
    int64_t limite = 0;
    uint64_t geracao = 0;
    for (;;) {
        Midia* m = achaPorId(id);
        if (!m || !m->playbin || !m->erro.empty()) return;
        if (m->geracao != geracao) {  // cada entrada de uma lista tem o seu tempo
            geracao = m->geracao;
            limite = relogioMs() + limiteConexaoMs;
        }
        GstState atual = GST_STATE_NULL;
        GstStateChangeReturn r = gst_element_get_state(m->playbin, &atual, nullptr, 0);
        if ((r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) && atual >= GST_STATE_PAUSED) return;
        if (relogioMs() >= limite) {
            falha(*m, ansi(m->rede ? textos::semResposta : textos::arquivoInvalido));
            continue;
        }
        // uma falha chega pelo barramento
        esperaMensagem(20);
        processaMensagens();
    }
}

// Espera o fim de uma mídia (play ... wait), ou uma tecla (que fica no buffer).
void esperaFim(int id) {
    for (;;) {
        Midia* m = achaPorId(id);
        if (!m || m->modo != Modo::tocando || teclaPronta()) return;
        esperaMs(50);
    }
}

// Para: arquivo fica pausado no lugar; rede desconecta (o próximo play reconecta).
void paraMidia(Midia& m) {
    if (!m.playbin) return;
    int f = m.c ? m.c->fluxo.load() : 0;
    if (m.c) m.c->tocar = false;
    if (m.rede) {
        desmonta(m);
        monta(m);
    } else {
        esvaziaFluxoAudio(f);
        pausaFluxoAudio(f, true);
        gst_element_set_state(m.playbin, GST_STATE_PAUSED);
    }
    m.modo = Modo::parado;
}

std::string mciOpen(std::vector<std::string>& p) {
    if (p.size() < 2) return respostaErro(ansi("falta o nome do dispositivo"));
    std::string dispositivo = p[1], alias, tipo;
    for (size_t i = 2; i < p.size(); ++i) {
        std::string o = maiusculas(p[i]);
        if ((o == "ALIAS" || o == "TYPE") && i + 1 < p.size()) {
            (o == "ALIAS" ? alias : tipo) = p[++i];
        } else if (o != "SHAREABLE" && o != "WAIT" && o != "NOTIFY") {
            return respostaErro(ansi("parâmetro inválido: ") + p[i]);
        }
    }
    std::string t = maiusculas(tipo);
    if (maiusculas(dispositivo) == "NEW" || t == "SEQUENCER" || t == "CDAUDIO" || t == "VIDEODISC" ||
        t == "OVERLAY" || t == "SCANNER" || t == "VCR" || t == "DAT")
        return respostaErro(ansi("tipo de dispositivo não suportado: ") + (tipo.empty() ? dispositivo : tipo));
    if (alias.empty()) alias = dispositivo;
    std::string chave = maiusculas(alias);
    if (chave == "ALL") return respostaErro(ansi("apelido inválido: ") + alias);
    if (achaPorAlias(chave)) return respostaErro(ansi("o apelido já está em uso: ") + alias);
    if (midiasDoMci() >= maximoMidias) return respostaErro(ansi("mídias abertas demais"));
    std::string erro;
    Midia* m = criaMidia(dispositivo, false, erro);
    if (!m) return respostaErro(erro);
    m->alias = chave;
    int id = m->id;
    gst_element_set_state(m->playbin, GST_STATE_PAUSED);
    esperaPreRolagem(id);
    m = achaPorId(id);
    if (!m) return respostaErro(ansi(textos::arquivoInvalido));
    if (!m->erro.empty()) {
        std::string e = m->erro;
        fechaMidia(id);
        return respostaErro(e);
    }
    return std::to_string(id);
}

std::string mciPlay(const std::string& comando, std::vector<std::string>& p) {
    if (p.size() < 2) return respostaErro(ansi("falta o nome do dispositivo"));
    Midia* m = achaPorAlias(maiusculas(p[1]));
    int64_t de = -1;
    bool espera = false;
    if (!m) {
        // abertura automática: o resto do comando é o arquivo; fecha no fim
        size_t verbo = comando.find_first_not_of(" \t");
        size_t depois = comando.find_first_of(" \t\"", verbo);
        std::string arquivo = depois == std::string::npos ? "" : apara(std::string_view(comando).substr(depois));
        if (arquivo.size() >= 2 && arquivo.front() == '"' && arquivo.back() == '"')
            arquivo = arquivo.substr(1, arquivo.size() - 2);
        if (midiasDoMci() >= maximoMidias) return respostaErro(ansi("mídias abertas demais"));
        std::string erro;
        m = criaMidia(arquivo, false, erro);
        if (!m) return respostaErro(erro);
        m->alias = maiusculas(arquivo);
        m->autoFecha = true;
    } else {
        for (size_t i = 2; i < p.size(); ++i) {
            std::string o = maiusculas(p[i]);
            if (o == "FROM" && i + 1 < p.size() && numeroMci(p[i + 1], de)) ++i;
            else if (o == "WAIT") espera = true;
            else if (o != "NOTIFY") return respostaErro(ansi("parâmetro inválido: ") + p[i]);
        }
    }
    int id = m->id;
    if (!m->playbin) {
        // uma falha anterior desmontou: tenta de novo desde a primeira entrada
        m->indice = 0;
        m->erro.clear();
        if (!monta(*m)) return respostaErro(m->erro);
    }
    m->erro.clear();
    if (de >= 0 || m->fim) {
        if (!podeBuscar(*m)) {
            if (de > 0) return respostaErro(ansi("esta mídia não permite busca"));
        } else {
            esvaziaFluxoAudio(m->c->fluxo.load());
            gst_element_seek_simple(m->playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                    std::max<int64_t>(de, 0) * GST_MSECOND);
        }
    }
    comeca(*m);
    if (espera) esperaFim(id);
    return "";
}

std::string mciStatus(Midia& m, std::vector<std::string>& p) {
    if (p.size() < 3) return respostaErro(ansi("falta o item do status"));
    std::string item = maiusculas(p[2]);
    for (size_t i = 3; i < p.size(); ++i) item += " " + maiusculas(p[i]);
    if (item == "MODE") return textoModo(m);
    if (item == "POSITION") return std::to_string(posicaoMs(m));
    if (item == "LENGTH") return std::to_string(duracaoMs(m));
    if (item == "READY") return m.playbin ? "true" : "false";
    if (item == "VOLUME") return std::to_string(static_cast<int>(m.volume * 1000 + 0.5));
    if (item == "TIME FORMAT") return "milliseconds";
    if (item == "TITLE" || item == ansi("TÍTULO") || item == "TITULO") return m.titulo;
    if (item == "STATION" || item == "EMISSORA" || item == "NAME" || item == "NOME") return m.emissora;
    if (item == "ERROR" || item == "ERRO") return m.erro;
    return respostaErro(ansi("item de status desconhecido: ") + item);
}

std::string mciSeek(Midia& m, std::vector<std::string>& p) {
    if (p.size() != 4 || maiusculas(p[2]) != "TO") return respostaErro(ansi("use: seek apelido to posição"));
    std::string alvo = maiusculas(p[3]);
    int64_t ms = 0;
    if (alvo == "START") ms = 0;
    else if (alvo == "END") ms = -1;
    else if (!numeroMci(p[3], ms)) return respostaErro(ansi("posição inválida: ") + p[3]);
    if (!podeBuscar(m)) return respostaErro(ansi("esta mídia não permite busca"));
    if (ms < 0) ms = duracaoMs(m);
    int f = m.c->fluxo.load();
    m.c->tocar = false;
    esvaziaFluxoAudio(f);
    // a busca para a mídia, como no Windows; o próximo play continua dali
    pausaFluxoAudio(f, true);
    gst_element_set_state(m.playbin, GST_STATE_PAUSED);
    gst_element_seek_simple(m.playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            ms * GST_MSECOND);
    m.modo = Modo::parado;
    m.fim = false;
    return "";
}

std::string mciSetaudio(Midia& m, std::vector<std::string>& p) {
    std::string o = p.size() >= 3 ? maiusculas(p[2]) : "";
    if (p.size() == 3 && (o == "ON" || o == "OFF")) {
        m.mudo = o == "OFF";
    } else if (o == "VOLUME" && (p.size() == 5 || p.size() == 4)) {
        size_t i = 3;
        if (p.size() == 5) {
            if (maiusculas(p[3]) != "TO") return respostaErro(ansi("use: setaudio apelido volume to 0-1000"));
            i = 4;
        }
        int64_t v;
        if (!numeroMci(p[i], v) || v > 1000) return respostaErro(ansi("volume inválido (0 a 1000): ") + p[i]);
        m.volume = static_cast<double>(v) / 1000.0;
    } else {
        return respostaErro(ansi("use: setaudio apelido volume to 0-1000"));
    }
    if (m.c && m.c->fluxo.load()) volumeFluxoAudio(m.c->fluxo.load(), m.mudo ? 0 : m.volume);
    return "";
}

}  // namespace

std::string enviaMci(const std::string& comando) {
    if (comando.size() > tamanhoMaximoComando) return respostaErro(ansi("comando longo demais"));
    std::vector<std::string> p;
    if (!divide(comando, p)) return respostaErro(ansi("aspas sem fim"));
    if (p.empty()) return respostaErro(ansi("comando vazio"));
    std::string verbo = maiusculas(p[0]);
    if (verbo != "STATUS") registra("mci", semSegredos(comando));  // as consultas de TOCA são muitas
    if (verbo == "OPEN") return mciOpen(p);
    if (verbo == "PLAY") return mciPlay(comando, p);
    if (verbo == "CLOSE" && p.size() == 2 && maiusculas(p[1]) == "ALL") {
        std::vector<int> ids;
        for (auto& [id, m] : midias)
            if (!m->radio) ids.push_back(id);
        for (int id : ids) fechaMidia(id);
        return "";
    }
    static const char* const conhecidos[] = {"PAUSE", "RESUME", "STOP", "CLOSE", "STATUS", "SEEK", "SETAUDIO", "SET"};
    if (std::find(std::begin(conhecidos), std::end(conhecidos), verbo) == std::end(conhecidos))
        return respostaErro(ansi("comando desconhecido: ") + p[0]);
    if (p.size() < 2) return respostaErro(ansi("falta o nome do dispositivo"));
    Midia* m = achaPorAlias(maiusculas(p[1]));
    if (!m) return respostaErro(ansi("apelido desconhecido: ") + p[1]);
    if (verbo == "STATUS") {
        processaMensagens();  // o estado mais novo
        m = achaPorAlias(maiusculas(p[1]));
        if (!m) return respostaErro(ansi("apelido desconhecido: ") + p[1]);
        std::string r = mciStatus(*m, p);
        if (r.size() > tamanhoMaximoResposta) r.resize(tamanhoMaximoResposta);
        return r;
    }
    if (verbo == "SEEK") return mciSeek(*m, p);
    if (verbo == "SETAUDIO") return mciSetaudio(*m, p);
    if (verbo == "SET") {
        if (p.size() == 5 && maiusculas(p[2]) == "TIME" && maiusculas(p[3]) == "FORMAT" &&
            (maiusculas(p[4]) == "MILLISECONDS" || maiusculas(p[4]) == "MS"))
            return "";
        return respostaErro(ansi("só o formato de tempo em milissegundos é aceito"));
    }
    if (p.size() > 2 && !(p.size() == 3 && (maiusculas(p[2]) == "WAIT" || maiusculas(p[2]) == "NOTIFY")))
        return respostaErro(ansi("parâmetro inválido: ") + p[2]);
    if (verbo == "CLOSE") {
        fechaMidia(m->id);
        return "";
    }
    if (verbo == "STOP") {
        paraMidia(*m);
        return "";
    }
    if (verbo == "PAUSE") {
        if (m->modo == Modo::tocando && m->playbin) {
            m->c->tocar = false;
            pausaFluxoAudio(m->c->fluxo.load(), true);
            gst_element_set_state(m->playbin, GST_STATE_PAUSED);
            m->modo = Modo::pausado;
        }
        return "";
    }
    // RESUME
    if (m->modo == Modo::pausado) comeca(*m);
    return "";
}

bool tocaArquivo(const std::string& arquivo, bool espera) {
    contaCliqueAberto(arquivo);
    if (!espera) {
        enviaMci("play " + arquivo);
        return true;
    }
    enviaMci("open \"" + arquivo + "\" alias myfile");
    enviaMci("play myfile");
    for (;;) {
        esperaMs(100);
        if (teclaPronta() || enviaMci("status myfile mode") != "playing") break;
    }
    while (teclaPronta()) leTecla();
    enviaMci("stop myfile");
    enviaMci("close myfile");
    return true;
}

bool tocaRadio(const std::string& endereco, std::string& erro) {
    paraRadio();
    bool erroDeLista = false;
    Midia* m = criaMidia(endereco, true, erro, &erroDeLista);
    if (!m) {
        // uma lista baixada que não deu em nada é avisada como os outros erros da conexão
        if (erroDeLista) {
            empilhaAviso(TipoAvisoMidia::erro, erro);
            return true;
        }
        return false;
    }
    idRadio = m->id;
    comeca(*m);
    contaCliqueAberto(endereco);
    return true;
}

void paraRadio() {
    if (idRadio) fechaMidia(idRadio);
    idRadio = 0;
    avisos.clear();
}

bool radioAtiva() {
    Midia* m = idRadio ? achaPorId(idRadio) : nullptr;
    return m && m->playbin && m->modo == Modo::tocando && m->erro.empty() && !m->fim;
}

bool proximoAvisoMidia(AvisoMidia& aviso) {
    if (avisos.empty()) return false;
    aviso = std::move(avisos.front());
    avisos.pop_front();
    return true;
}

void defineLimitesMidia(int conexaoMs, int paradaMs) {
    limiteConexaoMs = conexaoMs > 0 ? conexaoMs : limiteConexaoPadraoMs;
    limiteParadaMs = paradaMs > 0 ? paradaMs : limiteParadaPadraoMs;
}

void reiniciaMidia() {
    std::vector<int> ids;
    for (auto& [id, m] : midias) ids.push_back(id);
    for (int id : ids) fechaMidia(id);
    idRadio = 0;
    avisos.clear();
    relogio.para();
}
