// A tabela de canais #0 a #9: cada canal está fechado, é um arquivo de texto
// aberto ou uma conexão TCP com o seu leitor de linhas.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct tLeitor;

struct Canal {
    bool aberto = false;
    bool ehConexao = false;
    int32_t socket = -1;
    tLeitor* leitor = nullptr;   // conexão: o leitor de linhas
    std::FILE* arquivo = nullptr;  // arquivo: o arquivo aberto
    std::string nome;              // arquivo: o nome dado a ABRE, para as mensagens
    int erroEscrita = 0;           // arquivo: o erro da primeira escrita que falhou (0: nenhuma)
};

constexpr int totalCanais = 10;
Canal& canal(int numero);  // 0..9

// CONECTA SSL pede TLS para as próximas conexões; FECHA de uma conexão limpa.
bool& modoSsl();

// Ramo de conexão dos comandos de canal.
// Envia a linha (com CR LF, ou sem fim de linha); verdadeiro quando foi.
bool escreveConexao(Canal& c, const std::string& texto, bool semFimLinha);
// Lê uma linha esperando até 30 segundos; falso quando nenhuma veio.
bool leConexao(Canal& c, std::string& linha);
// Libera o leitor, fecha o socket e desliga o pedido de TLS.
void fechaConexao(Canal& c);

// Fecha tudo e marca os dez canais como fechados (início de uma execução).
void reiniciaCanais();
