// sensor: uma matriz de até 32 chaves ligada à porta paralela (SENSOR).
//
// A porta vem de PORTAPARALELA da seção [OUVIRA] de Ouvira.ini (um caminho
// do computador, "/dev/parport1", ou do Windows), padrão /dev/parport0.
// Uma porta que não abre dá o bip e "DISPOSITIVO não disponível." a cada
// tentativa; aberta, fica aberta até o fim da execução.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/porta/porta.h"

// Abre a porta quando ainda não está aberta e lê o status de repouso.
void iniciaSensor();
bool sensorDisponivel();
// Varre as 8 linhas e guarda as 32 chaves (só com a porta aberta).
void leSensores();
// Número (1 a 32) da primeira chave fechada na última varredura; 0 sem nenhuma.
int primeiroSensorFechado();
// O dispositivo que a configuração pede (caminho do computador).
std::string dispositivoSensor();

// --- testes ---------------------------------------------------------------------------
// Quem cria a porta para o dispositivo; nullptr volta ao ppdev.
using FabricaPorta = std::function<std::unique_ptr<PortaParalela>(const std::string& dispositivo)>;
void defineFabricaPorta(FabricaPorta fabrica);
// Fecha a porta e esquece as chaves (a fábrica fica).
void reiniciaSensor();
