// Registro de eventos (--registro): uma linha por evento, "tipo: texto",
// com o texto convertido para UTF-8. Tipos: escreve, fala, som, tecla, titulo...
#pragma once
#include <string>
#include <string_view>

bool abreRegistro(const std::string& caminhoHost);
void fechaRegistro();
bool registroAtivo();
void registra(std::string_view tipo, std::string_view textoAnsi);
