// Linhas prontas: o que cada linha do script quer dizer, guardado na primeira
// vez que ela roda (as linhas não mudam durante a execução). O sentido é o
// mesmo do caminho sem cache: só se guarda o que não depende do estado.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "interpreter/interno.h"

namespace rx {

// Um operando já lido: constante, variável ou programa de expressão.
struct OperandoPronto {
    enum Tipo : uint8_t { constante, variavel, expressao } tipo = constante;
    Valor fixo;               // constante (já classificada)
    int slot = -1;            // variável
    Valor* lugar = nullptr;   // o valor da variável (os lugares não se movem)
    ProgramaExpressao programa;
};

// Lê o operando do começo de t como leOperando; falso quando leOperando
// falharia aí (com quaisquer valores das variáveis).
bool compilaOperando(std::string_view& t, OperandoPronto& op);
// Valor do operando, a variável lida no lugar; nullptr quando a expressão
// falha. temp guarda o resultado de uma expressão.
const Valor* valorDeExpressao(const OperandoPronto& op, Valor& temp);
inline const Valor* valorDoOperando(const OperandoPronto& op, Valor& temp) {
    if (op.tipo == OperandoPronto::variavel) return op.lugar;
    if (op.tipo == OperandoPronto::constante) return &op.fixo;
    return valorDeExpressao(op, temp);
}
// O mesmo, como texto.
const std::string* valorPronto(const OperandoPronto& op, std::string& temp);

struct CondicaoPronta {
    bool negada = false;
    Operador op = Operador::igual;
    OperandoPronto esquerdo, direito;
    std::string lista;          // EM
    bool dependeEstado = false; // o sucesso da avaliação pode mudar (EM, expressão com variável)
    // Quem decide, escolhido na leitura pelo operador e pelos operandos.
    bool (*decide)(const CondicaoPronta&, bool&) = nullptr;
};

// Lê a condição como avaliaCondicao; resto recebe o texto depois dela.
// Falso quando avaliaCondicao falharia aí com qualquer estado.
bool compilaCondicao(std::string_view texto, CondicaoPronta& c, std::string_view& resto);
inline bool avaliaPronta(const CondicaoPronta& c, bool& verdade) { return c.decide && c.decide(c, verdade); }

}  // namespace rx
