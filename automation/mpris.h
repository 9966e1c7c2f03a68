// mpris: a rádio do programa vista pelo ambiente (as teclas de mídia, os
// controles do painel, o playerctl) como um tocador MPRIS 2 no barramento de
// sessão do D-Bus. O GDBus roda numa linha de execução própria, com o seu
// GMainContext; as chamadas chegam à linha principal como mensagens
// (msgMpris), e as propriedades saem de um retrato da rádio que a linha
// principal atualiza a cada mudança dela.
#pragma once
#include <string>

// O nome no barramento. Quando outro programa nosso já o tem (o redato
// iniciado pelo aplicativo), vale o mesmo nome com ".instanceN", N o pid.
inline constexpr const char* nomeBarramentoMpris = "org.mpris.MediaPlayer2.sintoniza";

// Começa o tocador no barramento de sessão, sem esperar a conexão; chamar de
// novo não faz nada. Sem barramento de sessão não há MPRIS e nada é dito: o
// registro diz por quê ("mpris: ..."), uma vez, na primeira mudança da rádio.
// O fim vem com o fim do programa.
void iniciaMpris();
// Solta o nome e fecha a conexão; depois, iniciaMpris começa de novo.
void fimMpris();

// O nome obtido no barramento (vazio enquanto não obteve, ou sem barramento).
std::string nomeObtidoMpris();
