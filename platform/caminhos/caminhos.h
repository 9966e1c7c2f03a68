// Drive C: e tradução de caminhos Windows <-> hospedeiro.
//
// Scripts e configurações falam caminhos Windows em ANSI ("c:\sintoniza\temp").
// C: é uma pasta do hospedeiro (--raiz, ou $XDG_DATA_HOME/sintoniza/c); Z: é a
// raiz "/" do hospedeiro, como faz o Wine, de modo que qualquer arquivo do
// hospedeiro pode ser alcançado. Outras letras não estão mapeadas.
// Cada componente é procurado sem distinção de caixa quando o nome exato não
// existe; nomes são Windows-1252 no script e UTF-8 no disco.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Define a pasta que faz de drive C: (criada se faltar). Vazio: a pasta padrão.
bool defineRaiz(const std::string& pastaHost);
const std::string& raizC();                 // pasta do hospedeiro, sem barra final

// Pasta base do usuário segundo o XDG: $variavel quando definida, senão
// $HOME/relativaAoHome ($HOME vazio: /tmp).
std::string pastaXdg(const char* variavel, const char* relativaAoHome);

// Pasta atual do processo, em forma Windows ANSI ("C:\sintoniza"), sem barra final
// (exceto na raiz: "C:\").
std::string pastaAtual();
// Muda a pasta atual (DIR TROCA); falso quando não existe ou não é pasta.
bool trocaPasta(std::string_view caminhoAnsi);

// Caminho Windows ANSI (absoluto, relativo ao drive atual ou à pasta atual) ->
// caminho do hospedeiro em UTF-8. Vazio quando o drive não está mapeado.
std::string caminhoHost(std::string_view caminhoAnsi);

// Um componente ANSI como fica no disco (UTF-8): sem os pontos e brancos do
// fim, como no Windows, e encurtado quando passa do que o disco aceita.
std::string nomeNoDisco(std::string_view componenteAnsi);

// Caminho do hospedeiro (UTF-8) -> forma Windows ANSI ("C:\..." dentro da raiz,
// "Z:\..." fora dela).
std::string caminhoWindows(std::string_view caminhoHost);

// Pasta do Windows: C:\windows (no hospedeiro).
std::string pastaWindowsHost();

// Parece um caminho "X:\..." ou "X:/..." (letra, dois-pontos, barra)?
bool pareceCaminhoWindows(std::string_view texto);

// Abre um arquivo do hospedeiro sem esperar: um cano (FIFO) sem o outro lado
// travaria a abertura para sempre. modo é o do fopen ("rb", "wb", "ab"); para
// leitura só vale arquivo comum (pasta, cano ou dispositivo: nullptr, como um
// arquivo que não existe). info, quando dado, recebe o fstat.
std::FILE* abreSemEsperar(const std::string& caminhoHost, const char* modo, struct stat* info = nullptr);
