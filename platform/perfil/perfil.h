// Perfil de construção: as diferenças entre o programa atual e a construção
// anterior ficam todas aqui, consultadas onde as duas divergem.
#pragma once

struct PerfilConstrucao {
    const char* nome;            // "atual" ou "anterior"
    bool teclasMouse;            // cliques e roda viram teclas
    bool lupaLinha;              // lupa de linha (baixa visão)
    bool lenteZoom;              // lente de aumento no botão direito
    bool configLegado;           // leConfig com busca legada e "@@\"
    bool relatorioBateria;       // Ctrl+F11 fala a bateria
    bool dispositivoEscolhido;   // SAIDADEAUDIO e pasta "rapido"
    bool esperaProgLimitada;     // TEMPOESPERAPROGVOLTAR limitado a 0..1000
    bool acordaSapi5;            // SAPI 5 acorda a janela enquanto espera
    bool revisaoNaLista;         // Ctrl+Alt+F9 revisa a tela na lista de escolha
};

// Definido em perfil_atual.cpp ou perfil_anterior.cpp (um dos dois em cada executável).
extern const PerfilConstrucao perfil;
