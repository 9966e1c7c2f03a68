// escolhaNaTela: uma lista de escolha falada sobre a tela inteira, que volta
// como estava depois da escolha (quem a abre não redesenha nada).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/ovform.h"

// Mostra os itens, fala o de partida (base 1; anuncia falso: quem chama já
// disse) e devolve a escolha; as estendidas de fimTambem também a terminam.
EscolhaLista escolheNaTela(const std::vector<std::string>& itens, int inicial, std::vector<uint8_t> fimTambem = {},
                           bool anuncia = true);
