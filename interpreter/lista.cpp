// lista: a tabela de 20 vagas de listas e o comando LISTA.
#include "interpreter/lista.h"

#include <array>
#include <memory>

#include "console/escritaFalada.h"
#include "interpreter/interno.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {

// An empty pointer is a free slot. Position has no meaning, since CRIA takes the first free slot
// and lookups go by name.
std::array<std::unique_ptr<tListaRec>, maxListas> listas;

// Caixa de letra para comparar itens sem distinguir maiúsculas (Windows-1252).
unsigned char dobraCaixa(unsigned char c) {
    // Lower case sits 32 above upper case here, as é 0xE9 and É 0xC9. 0xF7 is left out because it
    // is the division sign, which would turn into the multiplication sign.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;  // š
        case 0x9C: return 0x8C;  // œ
        case 0x9E: return 0x8E;  // ž
        case 0xFF: return 0x9F;  // ÿ
        default: return c;
    }
}

bool iguaisSemCaixa(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (dobraCaixa(static_cast<unsigned char>(a[i])) != dobraCaixa(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Tira a subpalavra do começo (maiúsculas) e apara; falso quando não é ela.
bool tiraPalavra(std::string& t, std::string_view palavra) {
    // Only the prefix is compared, with no separator required after it. The size test also keeps
    // the substr below from starting past the end, which would throw.
    if (t.size() < palavra.size() || maiusculas(std::string_view(t).substr(0, palavra.size())) != palavra)
        return false;
    t = apara(std::string_view(t).substr(palavra.size()));
    return true;
}

bool cmdLista(std::string& args) {
    std::string nome;
    if (!leNomeLista(args, nome)) return false;
    // Null is a normal answer here: CRIA needs the list to be missing, the other subcommands need
    // it to exist.
    tListaRec* lista = achaLista(nome);
    if (tiraPalavra(args, "CRIA")) {
        if (!args.empty()) return false;
        if (lista) {
            escreveLinhaFala(rx::ansi("A lista especificada já existe"));
            return false;
        }
        for (auto& vaga : listas) {
            if (vaga) continue;
            vaga = std::make_unique<tListaRec>();
            vaga->nome = nome;
            return true;
        }
        escreveLinhaFala(rx::ansi("Muitas listas no programa (máximo 20)"));
        return false;
    }
    if (tiraPalavra(args, "APAGA")) {
        if (!args.empty() || !lista) return false;
        // After the reset that slot holds null, and lista isn't null, so no later slot can match.
        // lista dangles from then on and must not be used.
        for (auto& vaga : listas)
            if (vaga.get() == lista) vaga.reset();
        return true;
    }
    if (tiraPalavra(args, "TAMANHO")) {
        Variavel v;
        if (!lista || !leDestino(args, v)) return false;
        atribui(v, std::to_string(lista->itens.size()));
        return true;
    }
    if (tiraPalavra(args, "ITEM")) {
        std::string texto;
        int32_t n;
        Variavel v;
        // The order of the tests is the order of the arguments: each read consumes its part of
        // args before the next one looks at it.
        if (!lista || !leOperando(args, texto) || !textoParaInteiro(texto, n) || !leDestino(args, v)) return false;
        // Indexes start at 0: with 3 items, 0 to 2 are valid and 3 fails, leaving the destination
        // unwritten.
        if (n < 0 || static_cast<size_t>(n) >= lista->itens.size()) return false;
        atribui(v, lista->itens[static_cast<size_t>(n)]);
        return true;
    }
    if (tiraPalavra(args, "ADICIONA")) {
        std::string valor;
        if (!lista || !leOperando(args, valor)) return false;
        lista->itens.push_back(std::move(valor));
        return true;
    }
    if (tiraPalavra(args, "DELETA")) {
        std::string valor;
        if (!lista || !leOperando(args, valor)) return false;
        for (auto it = lista->itens.begin(); it != lista->itens.end(); ++it) {
            // Removes only the first equal item, ignoring case. Erasing invalidates the iterator,
            // hence the immediate return; no match at all is a failure of the command.
            if (iguaisSemCaixa(*it, valor)) {
                lista->itens.erase(it);
                return true;
            }
        }
        return false;
    }
    return false;
}

}  // namespace

// The pointer stays valid until APAGA or reiniciaListas frees that list; creating others doesn't
// move it.
tListaRec* achaLista(const std::string& nome) {
    for (auto& vaga : listas)
        if (vaga && vaga->nome == nome) return vaga.get();
    return nullptr;
}

void reiniciaListas() {
    for (auto& vaga : listas) vaga.reset();
}

namespace rx {
void registraComandosLista() { registraComando("LISTA", cmdLista); }
}  // namespace rx
