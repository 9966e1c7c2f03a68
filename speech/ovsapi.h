// ovsapi: a porta da camada falante para os servidores de fala. Guarda o tipo
// escolhido no início e leva cada operação ao servidor desse tipo:
// 3 o motor português da família, 4 o lugar do SAPI 4 (o espeak-ng, ovsapi4),
// 54 o do SAPI 5.4 (OVSAPI54) e outro número o do SAPI 5 (ovSapi5), os dois
// sobre o Speech Dispatcher.
#pragma once
#include <string>
#include <string_view>

bool servidorInicia(int voz, int velocidade, int tom, const std::string& arquivo, int tipo);
void servidorFala(std::string_view texto);
bool servidorOcupado(bool modo);
void servidorPara();
void servidorTermina();
// O servidor em uso se perdeu depois do início (a conexão caiu, ou ele parou
// de responder): a camada volta à voz gravada.
bool servidorPerdido();
int tipoServidor();

// As cinco operações de um servidor de fala.
struct ServidorFala {
    bool (*inicia)(int voz, int velocidade, int tom, const std::string& arquivo);
    void (*fala)(std::string_view texto);
    bool (*ocupado)(bool modo);
    void (*para)();
    void (*termina)();
};

// Troca o servidor de um tipo (3, 4, 5 ou 54; 5 vale para todo tipo que não é
// 3, 4 nem 54). nullptr desliga: o início desse tipo falha e a camada fica na
// voz gravada.
void defineServidorFala(int tipo, const ServidorFala* servidor);
// Volta ao estado do início do módulo, com os servidores de cada tipo (testes).
void reiniciaServidorFala();
