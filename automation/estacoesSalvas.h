// estacoesSalvas: as duas listas de rádios do usuário, os favoritos e os
// recentes, guardadas em $XDG_DATA_HOME/sintoniza (favoritos.m3u e
// recentes.m3u) como M3U estendido em UTF-8, que outros tocadores abrem e
// que outro programa ou o usuário podem editar. Cada gravação é inteira ou
// nada (temporário ao lado, fsync, rename); uma lista que não se lê é posta
// de lado como .ilegivel, nunca gravada por cima. O módulo não fala nem
// escreve: devolve estados e textos (ANSI) para quem chama dizer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Uma rádio de uma lista. nome e endereco em ANSI; uuid é o do diretório
// aberto (só [0-9a-fA-F-]), vazio quando ele não o deu.
struct EstacaoSalva {
    std::string nome;
    std::string endereco;
    std::string uuid;
};

// Limites de uma lista: o maior arquivo lido, quantas rádios são lidas, e
// quantas rádios os recentes guardam.
constexpr size_t maiorArquivoLista = 4 * 1024 * 1024;
constexpr size_t maximoEstacoesLista = 10000;
constexpr size_t maximoRecentes = 30;

// As listas, carregadas na primeira vez e relidas quando o arquivo mudou por
// fora. A referência vale até a próxima chamada do módulo.
const std::vector<EstacaoSalva>& favoritos();
const std::vector<EstacaoSalva>& recentes();

// O endereço (ANSI) está nos favoritos?
bool ehFavorita(const std::string& endereco);

// O resultado de uma mudança nos favoritos. Sem gravar, nada mudou (nem no
// disco nem na lista) e erro diz por quê.
struct MudancaFavoritos {
    bool acrescentada = false;  // verdadeiro: entrou no fim; falso: saiu
    bool gravou = false;
    std::string erro;           // ANSI, falável
};

// Acrescenta a rádio no fim dos favoritos, ou a tira quando o endereço já
// está lá. Um nome vazio vira o endereço.
MudancaFavoritos alternaFavorito(const EstacaoSalva& estacao);

// Tira o favorito da posição (a da lista que favoritos() devolveu por
// último; se o arquivo mudou por fora, sai a mesma rádio, achada pelo
// endereço). Falso com o texto falável quando não gravou.
bool tiraFavorito(size_t posicao, std::string& erro);

// A rádio tocou: vai para o começo dos recentes (sem repetir o endereço, no
// máximo maximoRecentes) e a lista é gravada. Uma falha ao gravar vira aviso
// (avisoPendente), uma vez só por execução.
void tocouEstacao(const EstacaoSalva& estacao);

// O aviso (ANSI) que quem chama deve dizer, uma vez: uma lista que não pôde
// ser lida e foi posta de lado, ou os recentes que não puderam ser gravados.
// Devolve e esquece; vazio quando não há nada a dizer.
std::string avisoPendente();

// Os arquivos das listas no hospedeiro.
std::string arquivoFavoritos();
std::string arquivoRecentes();

// --- o formato -------------------------------------------------------------------
// Lê o conteúdo de um M3U (UTF-8, ou Windows-1252 quando não é UTF-8), no
// máximo maximo rádios. Falso quando o conteúdo é ilegível (bytes nulos, ou
// nenhuma rádio e linhas de lixo).
bool leListaM3u(std::string_view conteudo, std::vector<EstacaoSalva>& estacoes,
                size_t maximo = maximoEstacoesLista);
// O texto gravado: #EXTM3U e, por rádio, #EXTINF:-1,nome, #RADIOBROWSERUUID
// (só com uuid) e o endereço; UTF-8, linhas com LF.
std::string textoListaM3u(const std::vector<EstacaoSalva>& estacoes);

// --- testes ----------------------------------------------------------------------
// Esquece as listas carregadas e os avisos já dados.
void reiniciaEstacoesSalvas();
