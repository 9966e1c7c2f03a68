// Decodificador das sequências de teclas de um terminal xterm (e da entrada
// padrão na frente texto): bytes em UTF-8 e sequências ESC viram os mesmos
// eventos de tecla que a janela gera.
#pragma once
#include <cstdint>
#include <string>

#include "platform/tela/frente.h"

class DecodificadorTeclas {
public:
    // Entrega um byte; chama o procedimento quando uma tecla fica completa.
    void recebe(unsigned char byte, const ProcedimentoJanela& proc);
    // Um ESC sozinho vira a tecla Esc depois de um tempo curto sem continuação.
    bool pendente() const { return !sequencia_.empty() || faltamUtf8_ > 0; }
    void verificaTempo(const ProcedimentoJanela& proc, int limiteMs = 40);
    // Entrega o que estiver pendente como teclas (fim da entrada).
    void esvazia(const ProcedimentoJanela& proc);

    // O terminal apaga com ^H (stty erase ^H): 8 é o Backspace e 127 o Ctrl+Backspace.
    void defineRetrocessoCtrlH(bool sim) { retrocessoCtrlH_ = sim; }
    // LF é Enter (entrada de texto, linha a linha) ou Ctrl+Enter (terminal cru).
    void defineNovaLinhaEhEnter(bool sim) { novaLinhaEhEnter_ = sim; }

private:
    void byteSimples(unsigned char c, uint8_t mods, const ProcedimentoJanela& proc);
    void finalizaCsi(const ProcedimentoJanela& proc);
    void finalizaSs3(const ProcedimentoJanela& proc);
    std::string sequencia_;   // começa com ESC
    int64_t inicioMs_ = 0;
    std::string utf8_;
    int faltamUtf8_ = 0;
    bool retrocessoCtrlH_ = false;
    bool novaLinhaEhEnter_ = true;
};
