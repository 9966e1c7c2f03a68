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
    std::string texto;  // constante
    int slot = -1;      // variável
    ProgramaExpressao programa;
};

// Lê o operando do começo de t como leOperando; falso quando leOperando
// falharia aí (com quaisquer valores das variáveis).
bool compilaOperando(std::string_view& t, OperandoPronto& op);
// Valor do operando; nullptr quando a expressão falha. temp guarda o resultado
// de uma expressão.
const std::string* valorPronto(const OperandoPronto& op, std::string& temp);

struct CondicaoPronta {
    bool negada = false;
    Operador op = Operador::igual;
    OperandoPronto esquerdo, direito;
    std::string lista;          // EM
    bool dependeEstado = false; // o sucesso da avaliação pode mudar (EM, expressão com variável)
};

// Lê a condição como avaliaCondicao; resto recebe o texto depois dela.
// Falso quando avaliaCondicao falharia aí com qualquer estado.
bool compilaCondicao(std::string_view texto, CondicaoPronta& c, std::string_view& resto);
bool avaliaPronta(const CondicaoPronta& c, bool& verdade);

}  // namespace rx
