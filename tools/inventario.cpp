#include "tools/inventario.h"

#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

std::set<std::string> inventarioDeUnidades(std::vector<std::string>* longos) {
    // Saídas das regras: "abertas" (sem branco: juntam-se à sílaba seguinte) e
    // "fechos" (o trecho até o primeiro branco fecha uma sílaba).
    std::set<std::string> abertas, fechos, inteiras;
    for (const auto& r : regrasCarregadas()) {
        const std::string& s = r.saida;
        inteiras.insert(s);
        size_t b = s.find(' ');
        if (b == std::string::npos) {
            abertas.insert(s);
        } else {
            fechos.insert(s.substr(0, b));
            size_t ult = s.find_last_of(' ');
            if (ult + 1 < s.size()) abertas.insert(s.substr(ult + 1));
        }
    }
    abertas.erase("");
    std::vector<std::string> transcricoes;
    std::vector<std::string> simples;  // aberturas de um caractere
    for (const auto& a : abertas)
        if (a.size() == 1) simples.push_back(a);
    for (const auto& f : fechos) {
        transcricoes.push_back("[" + f + " ]");
        for (const auto& a : abertas) transcricoes.push_back("[" + a + "/" + f + " ]");
        for (const auto& a : simples)
            for (const auto& b : simples) transcricoes.push_back("[" + a + "/" + b + "/" + f + " ]");
    }
    // consoantes no fim da palavra, e cada saída inteira como palavra
    for (const auto& a : abertas) transcricoes.push_back("[a /" + a + "]");
    // (uma saída só de consoantes nunca é palavra inteira: a palavra seria soletrada)
    for (const auto& s : inteiras)
        if (s.find_first_of("aeiouAEIOU") != std::string::npos) transcricoes.push_back("[" + s + "]");
    // a tônica (maiúscula) não muda o nome, só o modo: basta a forma escrita

    std::set<std::string> nomes;
    for (const auto& t : transcricoes) {
        for (const auto& p : unidadesPedidas(t, false)) {
            if (p.nome.empty() || p.nome[0] != '$') continue;
            std::string n = p.nome;
            for (auto& c : n)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (n.size() > 8) {
                if (longos) longos->push_back(n);
                continue;
            }
            nomes.insert(n);
        }
    }
    nomes.insert("$NN");
    return nomes;
}
