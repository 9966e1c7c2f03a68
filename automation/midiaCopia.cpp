// midiaCopia: as sondas que copiam os bytes codificados de um playbin. Um
// MP3 ou um AAC sai do analisador um quadro inteiro por buffer (o AAC cru
// ganha aqui o cabeçalho ADTS, para o arquivo tocar sozinho); um Ogg entra no
// demultiplexador em pedaços quaisquer e é cortado aqui em páginas, com os
// cabeçalhos do fluxo guardados para a gravação que começa no meio. Uma
// escrita que falha desfaz a unidade pela metade e avisa a linha principal.
#include "automation/midiaCopia.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "automation/midiaLinhas.h"

namespace {

constexpr size_t maximoCabecalhosOgg = 256 * 1024;  // os cabeçalhos de um elo do Ogg
constexpr size_t maximoPendenteOgg = 1024 * 1024;   // bytes sem uma página inteira

// O estado de uma sonda: o formato das caps e, no Ogg, as páginas.
struct Sonda {
    RefCompartilhado c;
    FormatoCodificado formato = FormatoCodificado::desconhecido;
    bool naEntrada = false;     // na entrada de um demultiplexador (só o Ogg serve)
    bool aacCru = false;        // AAC sem ADTS: o cabeçalho é feito aqui
    uint8_t adts[3] = {};       // perfil, frequência e canais do cabeçalho ADTS
    uint64_t geracao = 0;       // a cópia em que esta sonda já entrou
    // Ogg
    std::vector<uint8_t> pendente;
    std::vector<uint8_t> cabecalhos;  // as páginas de cabeçalho do elo atual
    bool emCabecalho = false;
    bool temAudio = false;            // o fluxo lógico de áudio do elo, com a taxa dele
    uint32_t serialAudio = 0;
    int taxaAudio = 0;
    int64_t ultimoGranulo = 0;

    ~Sonda() {
        uintptr_t eu = reinterpret_cast<uintptr_t>(this);
        if (c->fonteCopia.compare_exchange_strong(eu, 0)) c->formatoCodificado = 0;
    }
};

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int64_t le64(const uint8_t* p) { return static_cast<int64_t>(le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32); }

// --- as caps -----------------------------------------------------------------------------

// Os bits de um AudioSpecificConfig (o codec_data do AAC cru).
struct LeitorBits {
    const uint8_t* p;
    size_t n, pos = 0;
    uint32_t le(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++pos)
            v = v << 1 | (pos / 8 < n ? (p[pos / 8] >> (7 - pos % 8)) & 1 : 0);
        return v;
    }
    bool acabou() const { return pos > n * 8; }
};

// O cabeçalho ADTS de um AAC cru, do codec_data: falso quando o ADTS não o
// descreve (frequência fora da tabela, perfil além dos quatro do ADTS).
bool adtsDoCodecData(GstBuffer* dados, uint8_t adts[3]) {
    GstMapInfo m;
    if (!dados || !gst_buffer_map(dados, &m, GST_MAP_READ)) return false;
    LeitorBits b{m.data, m.size};
    uint32_t tipo = b.le(5), frequencia = b.le(4), canais = b.le(4);
    if (tipo == 5 || tipo == 29) {  // HE-AAC explícito: o ADTS leva o núcleo
        if (b.le(4) == 15) b.le(24);
        tipo = b.le(5);
    }
    bool ok = !b.acabou() && tipo >= 1 && tipo <= 4 && frequencia < 13 && canais > 0 && canais < 8;
    gst_buffer_unmap(dados, &m);
    if (!ok) return false;
    adts[0] = static_cast<uint8_t>((tipo - 1) << 6 | frequencia << 2 | canais >> 2);
    adts[1] = static_cast<uint8_t>((canais & 3) << 6);
    adts[2] = 0;
    return true;
}

FormatoCodificado formatoDasCaps(GstCaps* caps, Sonda& s) {
    const GstStructure* e = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    if (!e) return FormatoCodificado::desconhecido;
    std::string_view nome = gst_structure_get_name(e);
    if (s.naEntrada)
        return nome == "audio/ogg" || nome == "application/ogg" ? FormatoCodificado::ogg
                                                                  : FormatoCodificado::desconhecido;
    int versao = 0;
    if (nome != "audio/mpeg" || !gst_structure_get_int(e, "mpegversion", &versao))
        return FormatoCodificado::desconhecido;
    if (versao == 1) return FormatoCodificado::mp3;
    const char* forma = gst_structure_get_string(e, "stream-format");
    if (forma && std::string_view(forma) == "adts") return FormatoCodificado::aac;
    if (!forma || std::string_view(forma) != "raw") return FormatoCodificado::desconhecido;
    const GValue* v = gst_structure_get_value(e, "codec_data");
    GstBuffer* dados = v && G_VALUE_HOLDS(v, gst_buffer_get_type()) ? gst_value_get_buffer(v) : nullptr;
    s.aacCru = adtsDoCodecData(dados, s.adts);
    return s.aacCru ? FormatoCodificado::aac : FormatoCodificado::desconhecido;
}

// --- a escrita -------------------------------------------------------------------------

bool escreveTudo(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t r = write(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = ENOSPC;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Escreve uma unidade inteira (um quadro, uma página) em partes; com a trava
// do destino. A que não coube é desfeita: o arquivo termina numa unidade inteira.
bool escreveUnidade(DestinoCopia& d, std::initializer_list<std::span<const uint8_t>> partes) {
    for (auto p : partes) {
        if (escreveTudo(d.descritor, p.data(), p.size())) continue;
        d.erro = errno;
        d.falhou = true;
        if (ftruncate(d.descritor, d.bytes) == 0) lseek(d.descritor, d.bytes, SEEK_SET);
        return false;
    }
    for (auto p : partes) d.bytes += static_cast<int64_t>(p.size());
    return true;
}

// A sonda escreve quando a cópia está ligada no formato dela.
bool copiaLigada(DestinoCopia& d, const Sonda& s) {
    return d.descritor >= 0 && !d.falhou.load() && d.formato == s.formato;
}

// Um quadro MP3 ou AAC (um buffer do analisador).
void copiaQuadro(Sonda& s, GstBuffer* b) {
    DestinoCopia& d = *s.c->copia;
    bool falhou = false;
    {
        std::lock_guard<std::mutex> g(d.trava);
        if (!copiaLigada(d, s)) return;
        GstMapInfo m;
        if (!gst_buffer_map(b, &m, GST_MAP_READ)) return;
        bool ok;
        if (s.aacCru) {
            size_t n = m.size + 7;
            uint8_t h[7] = {0xFF, 0xF1, s.adts[0], static_cast<uint8_t>(s.adts[1] | (n >> 11 & 3)),
                            static_cast<uint8_t>(n >> 3), static_cast<uint8_t>((n & 7) << 5 | 0x1F), 0xFC};
            ok = n < 8192 && escreveUnidade(d, {{h, 7}, {m.data, m.size}});
        } else {
            ok = escreveUnidade(d, {{m.data, m.size}});
        }
        gst_buffer_unmap(b, &m);
        if (ok && GST_BUFFER_DURATION_IS_VALID(b)) d.duracaoUs += static_cast<int64_t>(GST_BUFFER_DURATION(b) / 1000);
        falhou = !ok && d.falhou;
    }
    if (falhou) acordaLinhaPrincipal(*s.c);
}

// --- o Ogg -------------------------------------------------------------------------------

uint32_t crcOgg(const uint8_t* p, size_t n) {
    static const auto tabela = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = (i >= 22 && i < 26) ? 0 : p[i];  // o próprio campo do CRC conta como zero
        crc = crc << 8 ^ tabela[(crc >> 24 ^ b) & 0xFF];
    }
    return crc;
}

// Tamanho da página que começa em p (0: incompleta; -1: não é uma página).
long tamanhoPagina(const uint8_t* p, size_t n) {
    if (n < 27) return 0;
    if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return -1;
    size_t segmentos = p[26];
    if (n < 27 + segmentos) return 0;
    size_t total = 27 + segmentos;
    for (size_t i = 0; i < segmentos; ++i) total += p[27 + i];
    if (n < total) return 0;
    return crcOgg(p, total) == le32(p + 22) ? static_cast<long>(total) : -1;
}

// A taxa (amostras por segundo das posições) do codec de um primeiro pacote.
int taxaDoCodec(const uint8_t* p, size_t n) {
    if (n >= 16 && std::memcmp(p, "\x01vorbis", 7) == 0) return static_cast<int>(le32(p + 12));
    if (n >= 8 && std::memcmp(p, "OpusHead", 8) == 0) return 48000;
    if (n >= 30 && std::memcmp(p, "\x7F" "FLAC", 5) == 0) return p[27] << 12 | p[28] << 4 | p[29] >> 4;
    if (n >= 40 && std::memcmp(p, "Speex   ", 8) == 0) return static_cast<int>(le32(p + 36));
    return 0;
}

// Uma página inteira: guarda os cabeçalhos do elo e, com a cópia ligada,
// escreve. A gravação que começa no meio de um elo leva antes os cabeçalhos
// dele; a duração vem das posições (granule) do fluxo de áudio.
void copiaPagina(Sonda& s, const uint8_t* p, size_t n) {
    bool inicio = p[5] & 2;
    int64_t granulo = le64(p + 6);
    uint32_t serial = le32(p + 14);
    if (inicio) {
        if (!s.emCabecalho) {  // um elo novo (o Ogg encadeado)
            s.cabecalhos.clear();
            s.temAudio = false;
        }
        s.emCabecalho = true;
        size_t corpo = 27u + p[26];
        int taxa = taxaDoCodec(p + corpo, n - corpo);
        if (!s.temAudio && taxa > 0) {
            s.temAudio = true;
            s.serialAudio = serial;
            s.taxaAudio = taxa;
            s.ultimoGranulo = 0;
        }
    } else if (granulo > 0) {
        s.emCabecalho = false;  // os cabeçalhos têm posição 0 (ou -1, sem pacote terminado)
    }
    bool guardada = s.emCabecalho && s.cabecalhos.size() + n <= maximoCabecalhosOgg;
    if (guardada) s.cabecalhos.insert(s.cabecalhos.end(), p, p + n);
    bool audio = s.temAudio && serial == s.serialAudio && granulo > 0;
    DestinoCopia& d = *s.c->copia;
    bool falhou = false;
    {
        std::lock_guard<std::mutex> g(d.trava);
        if (copiaLigada(d, s)) {
            bool ok = true;
            if (s.geracao != d.geracao) {
                s.geracao = d.geracao;
                if (!s.cabecalhos.empty()) ok = escreveUnidade(d, {{s.cabecalhos.data(), s.cabecalhos.size()}});
                if (ok && !guardada) ok = escreveUnidade(d, {{p, n}});
            } else {
                ok = escreveUnidade(d, {{p, n}});
            }
            if (ok && audio && granulo > s.ultimoGranulo)
                d.duracaoUs += (granulo - s.ultimoGranulo) * 1000000 / s.taxaAudio;
            falhou = !ok && d.falhou;
        }
    }
    if (audio) s.ultimoGranulo = granulo;
    if (falhou) acordaLinhaPrincipal(*s.c);
}

// Pedaços quaisquer do fluxo Ogg: cortados em páginas (o que vem antes de
// uma página que confere é saltado).
void copiaOgg(Sonda& s, GstBuffer* b) {
    GstMapInfo m;
    if (!gst_buffer_map(b, &m, GST_MAP_READ)) return;
    s.pendente.insert(s.pendente.end(), m.data, m.data + m.size);
    gst_buffer_unmap(b, &m);
    size_t i = 0;
    const uint8_t* p = s.pendente.data();
    size_t n = s.pendente.size();
    while (i < n) {
        long t = tamanhoPagina(p + i, n - i);
        if (t == 0) break;
        if (t < 0) {
            const uint8_t* proxima = static_cast<const uint8_t*>(memmem(p + i + 1, n - i - 1, "OggS", 4));
            i = proxima ? static_cast<size_t>(proxima - p) : n - std::min<size_t>(n - i, 3);
            if (!proxima) break;
            continue;
        }
        copiaPagina(s, p + i, static_cast<size_t>(t));
        i += static_cast<size_t>(t);
    }
    s.pendente.erase(s.pendente.begin(), s.pendente.begin() + static_cast<long>(i));
    if (s.pendente.size() > maximoPendenteOgg) s.pendente.clear();
}

// --- a sonda -------------------------------------------------------------------------------

// A primeira sonda com dados num formato conhecido é a fonte da cópia.
bool ehFonte(Sonda& s) {
    uintptr_t eu = reinterpret_cast<uintptr_t>(&s), atual = 0;
    if (!s.c->fonteCopia.compare_exchange_strong(atual, eu) && atual != eu) return false;
    s.c->formatoCodificado = static_cast<int>(s.formato);
    return true;
}

void recebe(Sonda& s, GstBuffer* b) {
    if (s.formato == FormatoCodificado::ogg) copiaOgg(s, b);
    else copiaQuadro(s, b);
}

GstPadProbeReturn aoDadosCopia(GstPad*, GstPadProbeInfo* info, gpointer u) {
    Sonda& s = *static_cast<Sonda*>(u);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* e = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(e) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(e, &caps);
            s.formato = formatoDasCaps(caps, s);
            // outro formato: a sonda sai (e deixa de ser a fonte)
            if (s.formato == FormatoCodificado::desconhecido) return GST_PAD_PROBE_REMOVE;
        } else if (GST_EVENT_TYPE(e) == GST_EVENT_FLUSH_STOP) {
            s.pendente.clear();
        }
        return GST_PAD_PROBE_OK;
    }
    if (s.formato == FormatoCodificado::desconhecido || !ehFonte(s)) return GST_PAD_PROBE_OK;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        recebe(s, GST_PAD_PROBE_INFO_BUFFER(info));
    } else if (GstBufferList* l = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
        for (guint i = 0, n = gst_buffer_list_length(l); i < n; ++i) recebe(s, gst_buffer_list_get(l, i));
    }
    return GST_PAD_PROBE_OK;
}

void soltaSonda(gpointer u) { delete static_cast<Sonda*>(u); }

}  // namespace

void ligaCopia(GstElement* elemento, const RefCompartilhado& c) {
    GstElementFactory* f = gst_element_get_factory(elemento);
    const gchar* classe = f ? gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!classe || !c->copia) return;
    bool analisador = std::strstr(classe, "Parser") && std::strstr(classe, "Audio");
    bool demux = std::strstr(classe, "Demuxer");
    if (!analisador && !demux) return;
    GstPad* pad = gst_element_get_static_pad(elemento, analisador ? "src" : "sink");
    if (!pad) return;
    auto* s = new Sonda;
    s->c = c;
    s->naEntrada = !analisador;
    // só o que é empurrado: um arquivo local lido aos saltos (pull) não é um fluxo
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                      GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
                      aoDadosCopia, s, soltaSonda);
    gst_object_unref(pad);
}

bool ligaDestino(DestinoCopia& d, int descritor, FormatoCodificado formato) {
    std::lock_guard<std::mutex> g(d.trava);
    if (d.descritor >= 0) return false;
    d.descritor = descritor;
    d.formato = formato;
    ++d.geracao;
    d.bytes = 0;
    d.duracaoUs = 0;
    d.erro = 0;
    d.falhou = false;
    return true;
}

CopiaMidia desligaDestino(DestinoCopia& d) {
    CopiaMidia r;
    int fd;
    {
        std::lock_guard<std::mutex> g(d.trava);
        fd = d.descritor;
        d.descritor = -1;
        r.bytes = d.bytes;
        r.duracaoMs = d.duracaoUs / 1000;
        r.erroEscrita = d.erro;
    }
    if (fd >= 0 && close(fd) != 0 && !r.erroEscrita && errno != EINTR) r.erroEscrita = errno;
    return r;
}
