// O kit da voz gravada no drive C: (sons de letras, banco de difones, avisos).
#pragma once
#include <string>

// Põe o kit no drive C: quando falta ali (primeira execução) ou quando o kit
// de origem é de outra versão: arquivos que faltam são copiados; o banco de
// difones com as suas regras e exceções é sempre trocado junto, para casar
// com as regras. Gravações que o usuário pôs no lugar das do kit ficam.
// Falso quando não há kit de origem nem kit no drive C:.
bool instalaKitVoz();
// Pasta do hospedeiro que faz de drive C: do kit de origem (vazia: nenhum).
// Com $SINTONIZA_KIT definida, só ela vale; senão procura junto do executável
// (../share/sintoniza/c), na pasta de instalação e na pasta de construção.
std::string origemKitVoz();
