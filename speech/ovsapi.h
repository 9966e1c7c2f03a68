// ovsapi: a porta da camada falante para os servidores de fala. Guarda o tipo
// escolhido no início e leva cada operação ao servidor desse tipo:
// 3 o motor português da família, 4 SAPI 4, 54 SAPI 5.4, outro número SAPI 5.
#pragma once
#include <string>
#include <string_view>

bool servidorInicia(int voz, int velocidade, int tom, const std::string& arquivo, int tipo);
void servidorFala(std::string_view texto);
bool servidorOcupado(bool modo);
void servidorPara();
void servidorTermina();
int tipoServidor();

// As cinco operações de um servidor de fala.
struct ServidorFala {
    bool (*inicia)(int voz, int velocidade, int tom, const std::string& arquivo);
    void (*fala)(std::string_view texto);
    bool (*ocupado)(bool modo);
    void (*para)();
    void (*termina)();
};

// Liga o servidor de um tipo (3, 4, 5 ou 54; 5 vale para todo tipo que não é
// 3, 4 nem 54). nullptr desliga: o início desse tipo falha e a camada fica na
// voz gravada.
void defineServidorFala(int tipo, const ServidorFala* servidor);
// Volta ao estado do início do módulo (testes).
void reiniciaServidorFala();
