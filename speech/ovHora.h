// ovHora: horas e datas em voz gravada.
#pragma once

void falaHora(int hora, int minuto);
void falaHoraAtual();
// 0 = domingo.
int diaDaSemana(int dia, int mes, int ano);
void falaData(int dia, int mes, int ano);
void falaDataAtual();
