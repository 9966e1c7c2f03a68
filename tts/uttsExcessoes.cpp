// uttsExcessoes: a carga e a busca das exceções de pronúncia do motor português.
#include "tts/uttsExcessoes.h"

#include <algorithm>
#include <vector>

#include "platform/texto/texto.h"
#include "tts/uttsComum.h"

namespace {

// Holds the respellings in one sorted vector and answers exact lookups by binary search. Each load
// replaces the whole table, and a failed file read leaves it empty. The pointer a lookup returns
// points into the vector, so a new load or a release makes it invalid.
constexpr size_t maxExcecoes = 15000;
constexpr size_t maxLinha = 255;

std::vector<palavra_alias> excecoes;

}  // namespace

void carregaExcecoesMotorTexto(std::string_view conteudo) {
    excecoes.clear();
    utts::paraCadaLinha(conteudo, [](std::string_view linha) {
        if (excecoes.size() >= maxExcecoes) return;
        linha = linha.substr(0, maxLinha);
        if (linha.empty()) return;
        // PALAVRA=GRAFIA, sem aparar brancos
        std::string l = maiusculas(linha) + "|=|";
        // The added tail makes both searches succeed: CASA=KAZA becomes CASA=KAZA|=|, so igual is
        // 4, barra is 9 and the alias is KAZA.
        size_t igual = l.find('=');
        size_t barra = l.find('|', igual + 1);
        excecoes.push_back({l.substr(0, igual), l.substr(igual + 1, barra - igual - 1)});
    });
    std::sort(excecoes.begin(), excecoes.end(),
              [](const palavra_alias& a, const palavra_alias& b) { return a.palavra < b.palavra; });
}

bool carregaExcecoesMotor(const std::string& arquivoAnsi) {
    std::string conteudo;
    if (!utts::leArquivoDados(arquivoAnsi, conteudo)) {
        liberaExcecoesMotor();
        return false;
    }
    carregaExcecoesMotorTexto(conteudo);
    return true;
}

void liberaExcecoesMotor() {
    excecoes.clear();
    excecoes.shrink_to_fit();
}

const std::string* buscaExcecao(std::string_view palavra) {
    auto it = std::lower_bound(excecoes.begin(), excecoes.end(), palavra,
                               [](const palavra_alias& e, std::string_view p) { return e.palavra < p; });
    // lower_bound gives the first entry not below the word, which may be another word, hence the
    // equality test.
    if (it == excecoes.end() || it->palavra != palavra) return nullptr;
    return &it->alias;
}

size_t numeroExcecoesMotor() { return excecoes.size(); }
