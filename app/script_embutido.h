// As linhas de app/sintoniza.cmd, gravadas no programa na construção
// (Windows-1252, sem mudança).
#pragma once
#include <string_view>

const std::string_view* linhasEmbutidas();
int totalLinhasEmbutidas();
