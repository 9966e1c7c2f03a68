// Programa de apoio dos testes das frentes: desenha um padrão conhecido na
// tela de 80 x 25 e anota num arquivo cada código que leTecla devolve.
//   mostra_console [--console=...] MODO ARQUIVO
// MODO: "padrao" (texto em cores conhecidas), "lupa" (o padrão com a lupa de
// linha por cima, apagada a cada tecla), "queda" (o padrão; a primeira tecla
// escreve a causa na saída de erro e aborta) ou "vazio".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/OvCrt.h"
#include "console/ovAmplia.h"
#include "platform/ambiente/ambiente.h"
#include "platform/saida/saida.h"

namespace {
std::string arquivoSaida;

void anota(const std::string& linha) {
    if (arquivoSaida.empty()) return;
    int fd = open(arquivoSaida.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    std::string s = linha + "\n";
    ssize_t r = write(fd, s.data(), s.size());
    (void)r;
    close(fd);
}

void escreveEm(int coluna, int linha, int letra, int fundo, const char* texto) {
    posicionaCursor(coluna, linha);
    corLetra(letra);
    corFundo(fundo);
    escreveSaida(texto);
}

void desenhaPadrao() {
    defineTitulo("Teste de frente \xE7\xE3o");  // "ção" em Windows-1252
    corLetra(15);
    corFundo(0);
    limpaTela();
    escreveEm(1, 1, 15, 0, "Linha um: ABCDEFGHIJ");
    escreveEm(1, 3, 14, 1, "XXXXXXXXXXXXXXXXXXXX");
    escreveEm(11, 5, 4, 0, "MMMMM");
    escreveEm(1, 7, 15, 0, "Acentua\xE7\xE3o: \xE7\xE3\xE9");
    escreveEm(70, 25, 10, 0, "FIM");
    corLetra(15);
    posicionaCursor(1, 10);
}
}  // namespace

int main(int argc, char** argv) {
    std::string erro;
    if (!leOpcoes(argc, argv, opcoes(), erro)) {
        std::fprintf(stderr, "%s\n", erro.c_str());
        return 2;
    }
    escolheFrente(opcoes().console);
    const auto& p = opcoes().parametros;
    std::string modo = p.empty() ? "padrao" : p[0];
    if (p.size() > 1) arquivoSaida = p[1];
    aoTerminar([] { anota("fim"); });
    if (modo == "padrao" || modo == "lupa" || modo == "queda" || modo == "presa") desenhaPadrao();
    else iniciaJanela();
    if (modo == "lupa") {
        // fator 4: 20 caracteres; a posição 30 põe o início em 10 e o "S" (posição 29) na cor do cursor
        ampliacaoLiga(1, 4);
        ampliacaoCores(15, 1, 14);
        ampliacaoMostra("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", 30, linhaCursor());
    }
    anota("pronto " + std::to_string(getpid()));
    // a linha principal presa numa conta: nunca drena a fila de mensagens
    if (modo == "presa")
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (;;) {
        uint8_t c = leTecla();
        anota(std::to_string(c) + " " + std::to_string(modificadoresAtuais()));
        if (modo == "lupa") ampliacaoApaga();
        if (modo == "queda") {
            std::fprintf(stderr, "causa da queda\n");
            std::abort();
        }
    }
}
