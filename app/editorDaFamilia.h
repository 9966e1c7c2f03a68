// O editor da família ("c:\ovbase\redato.exe /L ARQUIVO"): o visualizador
// mostra o texto, no mesmo console, seja no redato sozinho, seja dentro do
// programa que o chama por EXECUTA.
#pragma once
#include <string>
#include <vector>

// O arquivo dos argumentos do editor (ANSI): o último que não é uma opção
// "/X", no hospedeiro (um caminho "C:\..." traduzido).
std::string arquivoDoEditor(const std::vector<std::string>& argumentosAnsi);
// Limpa o console, põe o nome no título e mostra o arquivo até o usuário sair;
// um arquivo que não abre é dito, pelo caminho como o usuário o deu
// (comoDado, ANSI; vazio: o caminho do Windows). Falso quando não abriu.
bool mostraArquivo(const std::string& arquivoHost, const std::string& comoDado = {});
// O EXECUTA do editor da família passa a mostrar o texto neste processo (a
// tela de antes volta na saída); com SINTONIZA_LEITOR o outro visualizador
// continua sendo um programa.
void instalaEditorDaFamilia();
