// detalhesEstacao: o que o diretório aberto disse de cada rádio da última
// pesquisa (formato, HLS, lugar e língua, votos, cliques, a última
// verificação que deu certo, a página), guardado ao lado da lista que a
// pesquisa escreveu e lido de volta pelo endereço da rádio no relatório; e as
// frases que dizem esses detalhes.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Os detalhes de uma rádio (textos em UTF-8, como o diretório os dá).
struct DetalhesEstacao {
    std::string uuid;
    std::string nome;
    std::string codec;           // "MP3", "AAC+"; vazio (ou "UNKNOWN") quando não se sabe
    int64_t bitrate = 0;         // kbit/s; 0 quando não se sabe
    bool hls = false;            // a transmissão vem em partes (HLS)
    std::string pais;            // o nome que o diretório dá (em inglês)
    std::string codigoPais;      // "BR"
    std::string estado;
    std::string idioma;          // como o diretório dá: "portuguese", "spanish,english"
    int64_t votos = 0;
    int64_t cliques = 0;
    int64_t ultimaVerificacaoOk = 0;  // segundos desde 1970 (UTC); 0 quando não se sabe
    std::string paginaInicial;
};

// O arquivo dos detalhes de uma lista (caminho do hospedeiro): ao lado dela.
std::string arquivoDetalhes(const std::string& listaHost);

// Grava os detalhes das rádios, cada uma pelo endereço (ANSI) que a lista
// traz na sexta linha, no arquivo ao lado da lista, e anota que esta é a
// lista da última pesquisa. Falso quando não conseguiu gravar.
bool gravaDetalhes(const std::string& listaHost, const std::vector<std::pair<std::string, DetalhesEstacao>>& estacoes);

// Os detalhes da rádio cujo endereço (ANSI, o da sexta linha do relatório)
// é este, na última pesquisa do diretório aberto. Falso quando ela não veio
// de lá (ou os detalhes sumiram).
bool detalhesDaEstacao(const std::string& enderecoAnsi, DetalhesEstacao& d);

// As frases faláveis (ANSI) dos detalhes, na ordem, só as que se sabem:
//   "MP3, 128 kbit/s" (ou só o formato, ou só a taxa)
//   "HLS"
//   "Brasil, Bahia, português" (país em português, estado, línguas em português)
//   "12 votos, 340 cliques" ("1 voto", "nenhum clique")
//   "funcionou pela última vez hoje" (menos de uma hora), "há 5 horas", "ontem"
//     (de 24 a 47 horas), "há 3 dias"
//   "página: https://..."
// agora é o relógio (segundos desde 1970) contra o qual a verificação é contada.
std::vector<std::string> frasesDosDetalhes(const DetalhesEstacao& d, std::time_t agora);

// A hora de "2024-05-01 10:20:30" ou "2024-05-01T10:20:30Z" (UTC), em
// segundos desde 1970; 0 quando o texto não é uma hora.
int64_t horaDoDiretorio(const std::string& texto);
