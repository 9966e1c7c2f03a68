// OVSAPI54: o lugar do SAPI 5.4. No Linux é o mesmo Speech Dispatcher do
// lugar do SAPI 5 (ovSapi5), com o seu próprio cliente e a sua própria conexão.
#pragma once
#include <string>
#include <string_view>

class ClienteFala;

namespace OVSAPI54 {
bool iniciaVoz(int voz, int velocidade, int tom, const std::string& arquivo);
void falaVoz(std::string_view texto);
bool falandoVoz(int modo);
void paraVoz();
void terminaVoz();
bool vozPerdida();
ClienteFala& cliente();
}  // namespace OVSAPI54
