// Comandos de rede do script: download, conexões nos canais e MIME.
#pragma once
#include <cstdint>
#include <string>

void registraComandosRede();

// Host e porta do último CONECTA que leu seus argumentos (ATIVASSL os usa).
const std::string& ultimoHost();
uint16_t ultimaPorta();
