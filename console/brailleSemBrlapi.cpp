// A linha braille numa construção sem a libbrlapi: a linha de execução só
// anota no registro que não há linha e termina.
#include "console/brailleInterno.h"
#include "platform/registro/registro.h"

void rodaLinhaBraille(std::shared_ptr<EstadoBraille> estado) {
    registra("braille", "construído sem BrlAPI");
    estado->terminou = true;
}
