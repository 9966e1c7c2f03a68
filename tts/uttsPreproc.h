// uttsPreproc: normalização do texto do motor português. Números, ordinais,
// abreviaturas, siglas sem vogal e símbolos viram palavras; o resto passa.
// Tudo em ANSI (Latin-1).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Abreviaturas (arquivo ".abr"): ABREV=expansão, até 2000, na ordem do arquivo.
// Falso quando o arquivo não abre.
bool carregaAbreviaturas(const std::string& arquivoAnsi);
void carregaAbreviaturasTexto(std::string_view conteudo);
void liberaAbreviaturas();
size_t numeroAbreviaturas();

std::string normalizaTexto(std::string_view texto);
std::string extensoCardinal(uint64_t valor);
std::string extensoOrdinal(bool feminino, uint64_t valor);
// A expansão da abreviatura (comparada em maiúsculas), ou vazio.
std::string expandeAbreviatura(std::string_view token);
std::string nomeSimbolo(unsigned char codigo);
