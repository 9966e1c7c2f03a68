// Linha braille por dentro: o estado que a linha principal e a linha de
// execução do cliente BrlAPI dividem (sob a trava) e as ações que as teclas da
// linha pedem à linha principal.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "console/braille.h"

// O "a" de msgLinhaBraille; o "b" é o argumento (a posição do roteamento).
enum AcaoBraille : int { acaoEnter = 1, acaoEsc, acaoAcima, acaoAbaixo, acaoRoteamento };

struct EstadoBraille {
    OpcoesLinhaBraille opcoes;
    std::mutex trava;
    // o que mostrar (sob a trava): cada mudança sobe a versão
    std::string conteudo;
    int cursor = 0;
    // falso quando quem o mostrava parou de ler (o campo do editor terminou):
    // a mensagem que sai não devolve a linha a um campo que já não existe
    bool conteudoVivo = true;
    uint64_t versaoConteudo = 0;
    std::string mensagem;
    uint64_t versaoMensagem = 0;
    uint64_t versaoDispensa = 0;  // o usuário teclou: a mensagem sai
    bool parar = false;
    // acorda a linha de execução (um byte no cano)
    int acorda[2] = {-1, -1};
    std::atomic<bool> conectada{false};
    std::atomic<int> celas{0};
    std::atomic<bool> terminou{false};

    ~EstadoBraille();
    void acordaLinha();
};

// O corpo da linha de execução: conecta, mostra, lê teclas até parar ou perder a conexão.
void rodaLinhaBraille(std::shared_ptr<EstadoBraille> estado);
