// ovinet: sockets TCP para o script e para o download. Conecta como cliente
// (com ou sem TLS), escuta e aceita como servidor, envia textos e lê linhas por
// um leitor com buffer de 4096 bytes. Toda espera drena as mensagens da
// janela, de modo que teclas e janela continuam vivas.
// Um socket é um inteiro; -1 quer dizer nenhum, ou falha.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

bool iniciaRede();
void terminaRede();
int32_t conectaTcp(const std::string& host, uint16_t porta);
int32_t conectaSsl(const std::string& host, uint16_t porta);
int32_t escutaPorta(uint16_t porta);
int32_t aceitaConexao(int32_t escuta);
void fechaSocket(int32_t socket);
bool temDados(int32_t socket);
bool enviaTexto(int32_t socket, std::string_view texto);
bool enviaLinha(int32_t socket, std::string_view texto);

constexpr int32_t tamanhoBufferLeitor = 4096;
// Linha mais longa que leLinha aceita (16 MB). Passar disso estraga o leitor:
// o resto da linha não vira uma linha nova.
constexpr size_t tamanhoMaximoLinha = 16 * 1024 * 1024;
// Tempo máximo para conectar (resolução do nome e conexão TCP), em ms.
constexpr int tempoMaximoConexaoPadrao = 30000;

struct tLeitor {
    int32_t socket = -1;
    int32_t capacidade = tamanhoBufferLeitor;  // tamanho do buffer (cada recepção pede isso)
    std::unique_ptr<uint8_t[]> buffer;
    int32_t posicao = tamanhoBufferLeitor;     // próximo byte a entregar
    int32_t contagem = 0;                      // bytes válidos (resultado da última recepção)
    bool estragado = false;                    // uma linha passou do limite: nada mais se lê
};

// O leitor das conexões do script tem 4096 bytes; o download pede um maior
// para receber com menos chamadas ao sistema.
tLeitor* criaLeitor(int32_t socket, int32_t capacidade = tamanhoBufferLeitor);
void liberaLeitor(tLeitor* leitor);
bool leitorTemDados(tLeitor* leitor);
bool leByte(tLeitor* leitor, uint8_t& byte);
// Lê uma linha (sem o LF final e sem um CR antes dele). Espera no máximo
// segundosEspera segundos no total (0 = sem limite). Uma linha maior que
// tamanhoMaximoLinha falha com um aviso (avisosRede) e estraga o leitor.
bool leLinha(tLeitor* leitor, std::string& linha, int segundosEspera);

// --- além do básico -------------------------------------------------------------
// Como leLinha, com o limite em esperas de 100 ms (0 = sem limite) e um
// tamanho máximo de linha: passar dele falha sem mensagem, esvazia a linha e
// estraga o leitor.
bool leLinhaLimitada(tLeitor* leitor, std::string& linha, int esperasMaximas, size_t tamanhoMaximo);
// Até n bytes seguidos do leitor (o mesmo que n chamadas de leByte, parando na
// primeira que falha); devolve quantos vieram.
int32_t leBytes(tLeitor* leitor, uint8_t* destino, int32_t n);

// Espera até ms milissegundos que o socket fique pronto para ler (ou escrever)
// (socket negativo: só dorme), drena as mensagens da janela e consulta o
// vigia. Falso quando o vigia manda desistir da operação que espera.
bool esperaSocket(int32_t socket, bool escrita, int ms);

// Vigia das esperas: chamado em cada espera de uma conexão, aperto de mão
// TLS, recepção, envio ou linha; falso faz a operação desistir (o usuário
// pediu, o servidor não anda...). nullptr: nenhum. Devolve o anterior.
using Vigia = bool (*)();
Vigia defineVigia(Vigia vigia);

// Tempo máximo de conectaTcp (testes); 0 volta ao padrão.
void defineTempoMaximoConexao(int ms);
// O último conectaTcp falhou por tempo esgotado.
bool conexaoEsgotouTempo();
// O último conectaTcp (ou conectaSsl) falhou porque o nome não foi achado.
bool nomeNaoResolvido();
// O último conectaSsl conectou, mas o aperto de mão TLS falhou.
bool apertoTlsFalhou();

// Endereço local ou remoto do socket em texto ("10.0.0.1"); vazio quando não há.
std::string enderecoSocket(int32_t socket, bool remoto);

// Quantas iniciações da rede estão em aberto (testes).
int contagemRede();
