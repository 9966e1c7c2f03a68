// O kit da voz gravada: posto e atualizado no drive C:.
#include "tts/kitVoz.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"

namespace fs = std::filesystem;

namespace {

const char* const marca = "ovbase/som/kit.versao";
// No drive C:: a assinatura e a pasta da origem copiada e o conteúdo de cada
// arquivo do kit.
const char* const manifesto = "ovbase/som/kit.arquivos";
// Na origem: a impressão digital do kit inteiro, gravada quando o kit é
// construído; com ela a partida não confere a origem arquivo por arquivo.
const char* const impressaoKit = "ovbase/som/kit.impressao";
// O banco de difones casa com as suas regras: é sempre trocado inteiro.
const char* const pastaTrocaTudo = "ovbase/som/difones/";

struct ArquivoKit {
    std::string relativo;  // com barras, a partir da raiz do kit
    uintmax_t tamanho;
    int64_t quando;
};

std::string leMarca(const fs::path& raiz) {
    std::ifstream f(raiz / marca);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool temKit(const fs::path& raiz) {
    std::error_code e;
    return !raiz.empty() && fs::exists(raiz / marca, e);
}

uint64_t fnv(uint64_t h, const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ULL;
    }
    return h;
}
constexpr uint64_t fnvInicio = 1469598103934665603ULL;

// Impressão digital do conteúdo (0: não se lê).
uint64_t impressaoArquivo(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return 0;
    uint64_t h = fnvInicio;
    char buf[65536];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) h = fnv(h, buf, static_cast<size_t>(f.gcount()));
    return h;
}

std::string hex(uint64_t v) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

// Arquivos comuns da origem, em ordem (elos e o manifesto ficam de fora).
std::vector<ArquivoKit> listaKit(const fs::path& origem) {
    std::vector<ArquivoKit> r;
    std::error_code e;
    for (auto it = fs::recursive_directory_iterator(origem, e); !e && it != fs::recursive_directory_iterator();
         it.increment(e)) {
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        std::string rel = fs::relative(it->path(), origem, e2).generic_string();
        if (e2 || rel == manifesto || rel == impressaoKit || rel.find('\n') != std::string::npos) continue;
        auto quando = it->last_write_time(e2).time_since_epoch().count();
        r.push_back({rel, it->file_size(e2), static_cast<int64_t>(quando)});
    }
    std::sort(r.begin(), r.end(), [](const ArquivoKit& a, const ArquivoKit& b) { return a.relativo < b.relativo; });
    return r;
}

// Muda quando um arquivo da origem muda, aparece ou some (sem ler o conteúdo).
std::string assinatura(const std::vector<ArquivoKit>& arquivos) {
    uint64_t h = fnvInicio;
    for (const auto& a : arquivos) {
        std::string s = a.relativo + '\0' + std::to_string(a.tamanho) + '\0' + std::to_string(a.quando) + '\n';
        h = fnv(h, s.data(), s.size());
    }
    return hex(h);
}

// A assinatura da origem: a impressão gravada na construção ou, sem ela (um
// kit posto à mão), a dos arquivos listados agora.
std::string assinaturaDaOrigem(const fs::path& origem) {
    std::ifstream f(origem / impressaoKit);
    std::string l;
    if (f && std::getline(f, l) && l.size() == 16 && l.find_first_not_of("0123456789abcdef") == std::string::npos)
        return "i" + l;
    return assinatura(listaKit(origem));
}

struct Manifesto {
    bool existe = false;
    std::string assinatura;
    std::map<std::string, uint64_t> conteudo;  // caminho relativo -> impressão do que o kit pôs ali
};

Manifesto leManifesto(const fs::path& raiz) {
    Manifesto m;
    std::ifstream f(raiz / manifesto);
    if (!f) return m;
    m.existe = true;
    std::string l;
    if (std::getline(f, l) && l.rfind("assinatura ", 0) == 0) m.assinatura = l.substr(11);
    while (std::getline(f, l)) {
        // "IMPRESSAO caminho": 16 algarismos hexadecimais, um branco, o caminho
        if (l.size() < 18 || l[16] != ' ' ||
            l.find_first_not_of("0123456789abcdef") != 16)
            continue;
        m.conteudo[l.substr(17)] = std::strtoull(l.substr(0, 16).c_str(), nullptr, 16);
    }
    return m;
}

// Só a assinatura (a primeira linha), para a partida de todo dia.
std::string assinaturaGravada(const fs::path& raiz) {
    std::ifstream f(raiz / manifesto);
    std::string l;
    if (std::getline(f, l) && l.rfind("assinatura ", 0) == 0) return l.substr(11);
    return {};
}

// Cópia por um arquivo temporário: quem lê nunca vê um arquivo pela metade, e
// um elo posto pelo usuário é trocado, não o arquivo para onde ele aponta.
void copia(const fs::path& de, const fs::path& para) {
    std::error_code e;
    fs::create_directories(para.parent_path(), e);
    fs::path tmp = para;
    tmp += ".kit-novo";
    if (fs::copy_file(de, tmp, fs::copy_options::overwrite_existing, e)) fs::rename(tmp, para, e);
    if (e) fs::remove(tmp, e);
}

}  // namespace

std::string origemKitVoz() {
    std::vector<fs::path> candidatas;
    if (const char* k = std::getenv("SINTONIZA_KIT")) {
        // a variável manda: só ela vale (vazia ou sem kit: nenhuma origem)
        if (temKit(k)) return fs::path(k).string();
        return {};
    }
    const std::string& exe = opcoes().caminhoPrograma;
    if (!exe.empty()) candidatas.push_back(fs::path(exe).parent_path() / ".." / "share" / "sintoniza" / "c");
#ifdef SINTONIZA_KIT_INSTALADO
    candidatas.emplace_back(SINTONIZA_KIT_INSTALADO);
#endif
#ifdef SINTONIZA_KIT_C
    candidatas.emplace_back(SINTONIZA_KIT_C);
#endif
    for (const auto& c : candidatas)
        if (temKit(c)) {
            std::error_code e;
            fs::path p = fs::weakly_canonical(c, e);
            return (e ? c : p).string();
        }
    return {};
}

bool instalaKitVoz() {
    fs::path destino = raizC();
    std::string origem = origemKitVoz();
    if (origem.empty()) return temKit(destino);
    std::error_code e;
    if (fs::equivalent(origem, destino, e)) return true;
    std::string versao = leMarca(origem);
    std::string assina = assinaturaDaOrigem(origem);
    if (temKit(destino) && leMarca(destino) == versao && assinaturaGravada(destino) == assina) return true;
    std::vector<ArquivoKit> arquivos = listaKit(origem);

    Manifesto anterior = leManifesto(destino);
    // drive C: de antes do manifesto: o que mudou depois da marca é do usuário
    bool semManifesto = !anterior.existe && temKit(destino);
    fs::file_time_type horaMarca;
    if (semManifesto) horaMarca = fs::last_write_time(destino / marca, e);

    std::string novo = "assinatura " + assina + "\norigem " + origem + "\n";
    std::map<std::string, bool> noKit;
    for (const auto& a : arquivos) {
        if (a.relativo == marca) continue;
        noKit[a.relativo] = true;
        fs::path de = fs::path(origem) / a.relativo, para = destino / a.relativo;
        uint64_t daOrigem = impressaoArquivo(de);
        if (daOrigem == 0) continue;  // ilegível: fica de fora deste kit
        bool troca;
        if (!fs::exists(para, e)) {
            troca = true;
        } else {
            uint64_t atual = impressaoArquivo(para);
            if (atual == daOrigem) troca = false;
            else if (a.relativo.rfind(pastaTrocaTudo, 0) == 0) troca = true;
            else if (semManifesto) troca = fs::last_write_time(para, e) <= horaMarca;
            else {
                // troca só o que está como o kit anterior deixou
                auto it = anterior.conteudo.find(a.relativo);
                troca = it != anterior.conteudo.end() && it->second == atual;
            }
        }
        if (troca) copia(de, para);
        novo += hex(daOrigem) + " " + a.relativo + "\n";
    }
    // o que saiu do kit e o usuário não mudou vai embora
    for (const auto& [rel, impressao] : anterior.conteudo) {
        fs::path r = rel;
        if (noKit.count(rel) || r.is_absolute() || std::count(r.begin(), r.end(), fs::path("..")) > 0) continue;
        if (impressaoArquivo(destino / r) == impressao) fs::remove(destino / r, e);
    }

    // a marca por último: um kit copiado pela metade é copiado de novo
    fs::create_directories((destino / marca).parent_path(), e);
    std::ofstream(destino / manifesto) << novo;
    std::ofstream(destino / marca) << versao;
    return true;
}

bool gravaImpressaoKit(const std::string& pasta) {
    if (!temKit(pasta)) return false;
    std::string nova = assinatura(listaKit(pasta)) + "\n";
    fs::path arquivo = fs::path(pasta) / impressaoKit;
    {
        std::ifstream f(arquivo);
        std::stringstream atual;
        atual << f.rdbuf();
        if (atual.str() == nova) return true;  // sem mudar a hora do arquivo
    }
    fs::path tmp = arquivo;
    tmp += ".kit-novo";
    std::ofstream(tmp) << nova;
    std::error_code e;
    fs::rename(tmp, arquivo, e);
    return !e;
}
