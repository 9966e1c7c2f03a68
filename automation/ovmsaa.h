// ovmsaa: o que um script lê dos objetos acessíveis dos outros programas. A
// monitoração guarda os eventos de foco e de primeiro plano num anel de 100;
// um evento tirado do anel, ou o objeto sob um ponto da tela, vira o objeto
// atual, cujos campos os comandos copiam.
#pragma once
#include <cstdint>
#include <string>

constexpr int tamanhoAnelMsaa = 100;

struct CamposMsaa {
    std::string nome;
    int32_t papel = 0;
    std::string textoPapel;
    std::string estado;  // "marcado", "indisponível" ou vazio
    std::string valor;
    int32_t esquerda = 0, topo = 0, largura = 0, altura = 0;
};

// Liga (instala a escuta) ou desliga (solta o objeto atual e para de escutar).
// Ligar devolve falso quando não há acessibilidade; desligar, sempre verdadeiro.
bool monitoraEventos(bool ligado);
// Tira o próximo evento do anel e lê o seu objeto; falso com o anel vazio ou
// quando o objeto já não existe.
bool proximoEvento();
// O objeto sob o ponto da tela vira o atual; falso quando não há objeto.
bool objetoNoPonto(int x, int y);
// Relê o objeto atual para os campos.
void leObjeto();
const CamposMsaa& camposMsaa();

// Para os testes: põe um evento no anel como a escuta faria (sem objeto) e
// quantos há para ler.
void gravaEventoTeste(uint32_t evento);
int eventosNoAnel();
void reiniciaMsaa();
