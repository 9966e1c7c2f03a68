// Os leitores de Ouvira.ini (a pasta, a leitura direta e a expandida) e a
// gravação de uma chave no arquivo que eles leem.
#include "platform/config/config.h"

#include <cstdlib>

#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/ini/gravaIni.h"
#include "platform/ini/ini.h"
#include "platform/perfil/perfil.h"
#include "platform/texto/texto.h"

namespace {

// On until defineBuscaLegada turns it off, so early reads also try C:\windows for a key that comes
// back empty from the configuration folder.
bool legado = true;
std::string pastaInicial;  // pasta atual quando o programa começou (construção anterior)

std::string pastaAppData() {
    return caminhoWindows(pastaXdg("XDG_CONFIG_HOME", ".config"));
}

std::string pastaDoPrograma() {
    std::string exe = opcoes().caminhoPrograma;
    auto barra = exe.find_last_of('/');
    return caminhoWindows(barra == std::string::npos ? "." : exe.substr(0, barra));
}

// Gives a host path, or an empty string when the drive is not mapped, which gravaConfig tests for.
// The separator goes in only when missing, so the drive root "C:\" gives "C:\Ouvira.ini" and not a
// doubled bar.
std::string arquivoOuvira(const std::string& pastaWin) {
    std::string arquivo = pastaWin;
    if (!arquivo.empty() && arquivo.back() != '\\') arquivo += '\\';
    arquivo += "Ouvira.ini";
    return caminhoHost(arquivo);
}

std::string leOuvira(const std::string& pastaWin, std::string_view secao, std::string_view chave,
                     std::string_view padrao, size_t tamanho) {
    return leIni(arquivoOuvira(pastaWin), secao, chave, padrao, tamanho);
}

std::string pastaWindowsWin() { return "C:\\windows"; }

// Construção anterior: OUVIRA.INI do Windows quando existe, senão da pasta inicial.
std::string pastaOuviraAnterior() {
    // Taken on the first call and then kept: a later trocaPasta does not move the place where the
    // file is looked for.
    if (pastaInicial.empty()) pastaInicial = pastaAtual();
    if (existeArquivoHost(caminhoHost(pastaWindowsWin() + "\\OUVIRA.INI"))) return pastaWindowsWin();
    return pastaInicial;
}

}  // namespace

// The disk is asked again on each call, so an Ouvira.ini that appears in AppData takes over at the
// next read. With no file in either place the answer is still AppData, which is where gravaConfig
// then writes.
std::string pastaConfig() {
    std::string appData = pastaAppData() + "\\Ouvira";
    if (existeArquivoHost(caminhoHost(appData + "\\Ouvira.ini"))) return appData;
    if (existeArquivoHost(caminhoHost(pastaWindowsWin() + "\\Ouvira.ini"))) return pastaWindowsWin();
    return appData;
}

void defineBuscaLegada(bool ligada) { legado = ligada; }
bool buscaLegada() { return legado; }

bool valorSim(std::string_view v) { return !v.empty() && (v[0] == 'S' || v[0] == 's'); }

std::string leConfigDireto(std::string_view secao, std::string_view chave, std::string_view padrao, size_t tamanho) {
    // One file only: the legacy search does not apply here, and padrao goes straight down to
    // leIni.
    if (!perfil.configLegado) return leOuvira(pastaWindowsWin(), secao, chave, padrao, tamanho);
    return leOuvira(pastaConfig(), secao, chave, padrao, tamanho);
}

std::string leConfig(std::string_view secao, std::string_view chave) {
    if (!perfil.configLegado) {
        std::string v = leOuvira(pastaOuviraAnterior(), secao, chave, "", 256);
        const ChaveConfig& k = chaveConfig(Config::pgmOuvira);
        std::string pgm = leOuvira(pastaOuviraAnterior(), k.secao, k.chave, "", 256);
        // pastaInicial is already filled at this point, because pastaOuviraAnterior ran for the
        // reads above. A folder that itself starts with "@" is dropped rather than expanded.
        if (pgm.empty() || pgm[0] == '@') pgm = pastaInicial;
        if (!v.empty() && v[0] == '@' && (v.size() == 1 || v[1] != '\\')) v = pgm + v.substr(1);
        // a busca continua depois da pasta inserida: uma pasta com "@\" não volta a expandir
        for (size_t pos = v.find("@\\"); pos != std::string::npos; pos = v.find("@\\", pos + pgm.size()))
            v = v.substr(0, pos) + pgm + v.substr(pos + 1);
        return v;
    }
    std::string v = leOuvira(pastaConfig(), secao, chave, "", 256);
    // The default passed is empty, so a missing key and an empty one look the same and both go on
    // to C:\windows.
    if (v.empty() && legado) v = leOuvira(pastaWindowsWin(), secao, chave, "", 256);
    std::string p = pastaDoPrograma();
    for (int voltas = 0; voltas < 64; ++voltas) {  // um valor que se expande para sempre para aqui
        if (v == "@") {
            v = p;
            break;
        }
        auto pos = v.find("@@\\");
        // Must come before the "@\" search, which would otherwise match the second "@" of "@@\".
        // Skipping two characters keeps the bar: "@@\a.ini" becomes the configuration folder plus
        // "\a.ini".
        if (pos != std::string::npos) v = v.substr(0, pos) + pastaConfig() + v.substr(pos + 2);
        pos = v.find("@\\");
        if (pos == std::string::npos) break;
        // PGMOUVIRA que se refere a si mesmo não recursa: vale a pasta do programa
        static int profundidade = 0;
        std::string pgm;
        // Reading PGMOUVIRA comes back into this same function; the counter stops the nesting at
        // four, and pgm then stays empty and becomes p.
        if (profundidade < 4) {
            ++profundidade;
            const ChaveConfig& k = chaveConfig(Config::pgmOuvira);
            pgm = leConfig(k.secao, k.chave);
            --profundidade;
        }
        if (pgm.empty() || pgm[0] == '@') pgm = p;
        v = v.substr(0, pos) + pgm + v.substr(pos + 1);
    }
    return v;
}

bool gravaConfig(Config id, std::string_view valorAnsi, std::string& erro, std::string_view sufixo) {
    const ChaveConfig& c = chaveConfig(id);
    std::string chave = c.chave;
    if (c.comSufixo) chave += sufixo;
    // o arquivo que leConfig(id) lê primeiro
    std::string arquivo;
    if (perfil.configLegado) {
        arquivo = arquivoOuvira(pastaConfig());
    } else {
        arquivo = arquivoOuvira(pastaWindowsWin());
        // An expanded key is read from pastaOuviraAnterior, so the write follows it there, but
        // only when that file exists; otherwise the one in C:\windows is written.
        if (c.leituraAnterior == LeituraConfig::expandida) {
            std::string expandida = arquivoOuvira(pastaOuviraAnterior());
            if (existeArquivoHost(expandida)) arquivo = expandida;
        }
    }
    if (arquivo.empty()) {
        erro = ansi("a pasta das configurações não está num drive mapeado");
        return false;
    }
    return gravaIni(arquivo, c.secao, chave, valorAnsi, erro);
}
