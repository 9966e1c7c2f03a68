/*
 * Builds bracketed transcriptions from the distinct outputs of the loaded rules, has
 * unidadesPedidas split each one into units, and gathers in a set the upper-case names that begin
 * with "$".
 */
#include "tools/inventario.h"

#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

std::set<std::string> inventarioDeUnidades(std::vector<std::string>* longos) {
    // saídas distintas; as vazias não formam unidade e as sem branco só
    // emendam as vizinhas (entram no meio de um par)
    std::set<std::string> comBranco, semBranco;
    for (const auto& r : regrasCarregadas()) {
        if (r.saida.empty()) continue;
        (r.saida.find(' ') == std::string::npos ? semBranco : comBranco).insert(r.saida);
    }
    std::vector<std::string> transcricoes;
    std::vector<std::string> todas(comBranco.begin(), comBranco.end());
    todas.insert(todas.end(), semBranco.begin(), semBranco.end());
    for (const auto& a : todas) {
        transcricoes.push_back("[" + a + "]");
        for (const auto& b : todas) {
            transcricoes.push_back("[" + a + "/" + b + "]");
            // With n outputs, m of them without a blank, the lists give n + n² + n²·m
            // transcriptions: 100 outputs and 10 blankless ones make 110100, so the cost grows
            // fastest here.
            for (const auto& m : semBranco) transcricoes.push_back("[" + a + "/" + m + "/" + b + "]");
        }
    }
    std::set<std::string> nomes;
    for (const auto& t : transcricoes) {
        for (const auto& p : unidadesPedidas(t, false)) {
            if (p.nome.empty() || p.nome[0] != '$') continue;
            std::string n = p.nome;
            for (auto& c : n)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            // The "$" counts towards the 8. The set drops repeats, but longos gets a name again
            // each time it turns up.
            if (n.size() > 8) {
                if (longos) longos->push_back(n);
                continue;
            }
            nomes.insert(n);
        }
    }
    return nomes;
}
