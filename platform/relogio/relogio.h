// Relógio e data do hospedeiro.
#pragma once
#include <cstdint>

struct Instante {
    int ano, mes, dia, diaSemana;  // diaSemana 0 = domingo
    int hora, minuto, segundo, milissegundo;
};

Instante agora();                 // hora local
int64_t relogioMs();              // monotônico, em milissegundos
void dormeMs(int ms);
