// Apoio dos testes da voz: raiz C: e configurações temporárias, um kit de voz
// pequeno (banco de difones e sons de letras feitos no teste) e um tocador
// observador que anota, em ordem, o que a camada manda tocar.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Pasta temporária do processo; C: fica em PASTA/c e as configurações em PASTA/config.
const std::string& pastaTemporaria();
void escreveArquivoWin(const std::string& caminhoWin, const std::string& bytes);
void escreveArquivoWin(const std::string& caminhoWin, const std::vector<uint8_t>& bytes);
void apagaArquivoWin(const std::string& caminhoWin);
// Ouvira.ini da pasta de configurações (substitui o anterior).
void escreveOuvira(const std::string& conteudo);

// WAV canônico de 8 bits mono a 11025 Hz.
std::vector<uint8_t> wav8(const std::vector<uint8_t>& amostras);
// n amostras com o valor v.
std::vector<uint8_t> amostras(size_t n, uint8_t v);

// Banco DIFONES2 em c:\ovbase\som\difones com as unidades dadas (nome ->
// amostras), as regras e as exceções; sons de letras em c:\ovbase\som\letras.
void escreveBanco(const std::map<std::string, std::vector<uint8_t>>& unidades, const std::string& regras,
                  const std::string& excecoes);
void escreveSomLetra(const std::string& nome, const std::vector<uint8_t>& amostras);

// O que a camada mandou tocar.
struct Tocado {
    bool memoria = false;
    std::string arquivo;            // caminho Windows pedido (arquivos)
    std::vector<uint8_t> dados;     // amostras (imagens em memória)
};
std::vector<Tocado>& tocados();
// Nomes dos arquivos tocados, sem pasta nem ".wav"; imagens como "<n bytes>".
std::vector<std::string> nomesTocados();
// Liga o observador (e limpa o que foi anotado).
void usaTocadorObservador();
// Uma tecla "aparece" no buffer quando o n-ésimo som começa (0: nunca).
void teclaNoSom(int n, uint8_t tecla);
