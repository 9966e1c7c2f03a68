#include "platform/ini/ini.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/texto/texto.h"

namespace {

bool mesmoNome(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (maiuscula(static_cast<unsigned char>(a[i])) != maiuscula(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string corta(std::string v, size_t tamanho) {
    if (tamanho == 0) return {};
    if (v.size() > tamanho - 1) v.resize(tamanho - 1);
    return v;
}

}  // namespace

bool existeArquivoHost(const std::string& caminhoHost) {
    struct stat st;
    return !caminhoHost.empty() && stat(caminhoHost.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string leIniTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                       std::string_view padrao, size_t tamanho) {
    std::string convertido;
    if (conteudo.size() >= 3 && static_cast<unsigned char>(conteudo[0]) == 0xEF &&
        static_cast<unsigned char>(conteudo[1]) == 0xBB && static_cast<unsigned char>(conteudo[2]) == 0xBF)
        conteudo.remove_prefix(3);
    if (ehUtf8ComAcentos(conteudo) && utf8ParaAnsi(conteudo, convertido)) conteudo = convertido;
    std::string_view secaoAlvo = aparaVista(secao);
    std::string_view chaveAlvo = aparaVista(chave);
    bool naSecao = false, secaoVista = false;
    size_t i = 0;
    while (i < conteudo.size()) {
        size_t fim = conteudo.find('\n', i);
        if (fim == std::string_view::npos) fim = conteudo.size();
        std::string_view linha = aparaVista(conteudo.substr(i, fim - i));
        i = fim + 1;
        if (linha.empty()) continue;
        if (linha[0] == '[') {
            if (naSecao) break;  // a primeira seção que casa é a que vale
            auto fecha = linha.find(']');
            std::string_view nome = aparaVista(linha.substr(1, fecha == std::string_view::npos ? linha.size() - 1 : fecha - 1));
            naSecao = mesmoNome(nome, secaoAlvo) && !secaoVista;
            if (naSecao) secaoVista = true;
            continue;
        }
        if (!naSecao || linha[0] == ';') continue;
        auto igual = linha.find('=');
        if (igual == std::string_view::npos) continue;
        if (!mesmoNome(aparaVista(linha.substr(0, igual)), chaveAlvo)) continue;
        std::string_view valor = aparaVista(linha.substr(igual + 1));
        if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
            valor = valor.substr(1, valor.size() - 2);
        return corta(std::string(valor), tamanho);
    }
    return corta(std::string(padrao), tamanho);
}

std::string leIni(const std::string& arquivoHost, std::string_view secao, std::string_view chave,
                  std::string_view padrao, size_t tamanho) {
    std::FILE* f = arquivoHost.empty() ? nullptr : std::fopen(arquivoHost.c_str(), "rb");
    if (!f) return corta(std::string(padrao), tamanho);
    std::string conteudo;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && conteudo.size() < (1u << 24)) conteudo.append(buf, n);
    std::fclose(f);
    return leIniTexto(conteudo, secao, chave, padrao, tamanho);
}
