// avisosRede: como a rede conta a quem a chama o que acontece. A rede não
// escreve, não fala e não lê teclas: as falhas, o progresso do download, o
// clique de cada bloco e a pergunta "devo parar?" passam por esta interface,
// dada por quem está perto do usuário.
#pragma once
#include <cstdint>
#include <string_view>

// Onde o download está quando o usuário pede o progresso.
enum class FaseDownload { conexao, resposta, corpo };

struct ProgressoDownload {
    FaseDownload fase = FaseDownload::conexao;
    // o resto só vale na fase do corpo
    std::string_view nome;  // o nome do arquivo como veio do script
    int64_t gravado = 0;    // tamanho do arquivo agora
    int64_t total = 0;      // tamanho anunciado mais o que já havia (retomada)
    bool semFim = false;    // nenhum tamanho anunciado
};

// O que o usuário quer no meio do download.
enum class PedidoDownload { nada, progresso, trocaClique, para };

// Quem dá os avisos dá todos os campos.
struct AvisosRede {
    // Uma falha ou um aviso ("Retomando download"): escrito e falado.
    void (*aviso)(std::string_view texto);
    // Um erro só escrito, não falado (o código de erro da camada TLS).
    void (*erroEscrito)(std::string_view texto);
    // Um bloco do download chegou com o clique ligado.
    void (*clique)();
    // Devo parar? Perguntado entre os blocos e nas esperas longas; quem
    // responde já conversou com o usuário (a pergunta de parar e o aviso de
    // interrompido). O tempo gasto aqui não conta contra o servidor.
    PedidoDownload (*pedido)();
    // Conta ao usuário onde o download está (ele pediu).
    void (*progresso)(const ProgressoDownload& p);
};

// Sem avisos dados (nullptr, o começo) a rede fica calada, sem clique, e nunca
// para a pedido do usuário; os limites de tempo do servidor continuam valendo.
// Devolve os anteriores.
const AvisosRede* defineAvisosRede(const AvisosRede* avisos);
const AvisosRede* avisosRede();
