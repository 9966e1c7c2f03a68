// OVSAPI54: o lugar do SAPI 5.4, sobre o Speech Dispatcher.
#include "speech/OVSAPI54.h"

#include "speech/ovSapi5.h"

namespace OVSAPI54 {

// Forwards the voice calls to one function-local client, built on first use with index 1, so its
// notifications mark counters apart from those of index 0; falandoVoz ignores its argument.
ClienteFala& cliente() {
    static ClienteFala c("sapi54", "54", 1);
    return c;
}

bool iniciaVoz(int voz, int velocidade, int tom, const std::string& arquivo) {
    return cliente().inicia(voz, velocidade, tom, arquivo);
}
void falaVoz(std::string_view texto) { cliente().fala(texto); }
bool falandoVoz(int) { return cliente().falando(); }
void paraVoz() { cliente().para(); }
void terminaVoz() { cliente().termina(); }
bool vozPerdida() { return cliente().perdido(); }

}  // namespace OVSAPI54
