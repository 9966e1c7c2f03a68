#include "tts/kitVoz.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"

namespace fs = std::filesystem;

namespace {

const char* const marca = "ovbase/som/kit.versao";
const char* const pastasKit[] = {"ovbase/som/letras", "ovbase/som/difones", "sintoniza/som"};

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
    if (temKit(destino) && leMarca(destino) == versao) return true;
    for (const char* pasta : pastasKit) {
        fs::path de = fs::path(origem) / pasta, para = destino / pasta;
        if (!fs::is_directory(de, e)) continue;
        bool trocaTudo = std::string(pasta) == "ovbase/som/difones";
        for (auto it = fs::recursive_directory_iterator(de, e); !e && it != fs::recursive_directory_iterator();
             it.increment(e)) {
            fs::path rel = fs::relative(it->path(), de, e);
            fs::path alvo = para / rel;
            if (it->is_directory(e)) {
                fs::create_directories(alvo, e);
                continue;
            }
            fs::create_directories(alvo.parent_path(), e);
            if (trocaTudo || !fs::exists(alvo, e))
                fs::copy_file(it->path(), alvo, fs::copy_options::overwrite_existing, e);
        }
    }
    // a marca por último: um kit copiado pela metade é copiado de novo
    fs::create_directories((destino / marca).parent_path(), e);
    std::ofstream(destino / marca) << versao;
    return true;
}
