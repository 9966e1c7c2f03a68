// uttsTonica: a vogal tônica de uma palavra, pela grafia.
#pragma once
#include <string_view>

// Posição (a partir de 1) da vogal tônica; 0 quando não há vogal.
int silabaTonica(std::string_view palavra);
