// uttsProsodia: o arquivo de prosódia (durações, palavras-chave, padrões de
// entoação, frequências), a lista de difones, a classificação das palavras,
// a escolha dos padrões e o cálculo de durações e alvos de tom.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct TChave {
    std::string palavra, classe;
};
struct TProsodia {
    std::string anterior, atual, seguinte, padrao;
};

// Carrega o arquivo ".pro" (três leituras, uma por seção). Os problemas vão ao
// usuário (avisoProsodia); falso quando a carga falha.
bool carregaProsodia(const std::string& arquivoAnsi);
bool carregaProsodiaTexto(std::string_view conteudo);
// Carrega a lista de difones (".dfn"); falso quando o arquivo não abre.
bool carregaDifonesMotor(const std::string& arquivoAnsi);
void carregaDifonesMotorTexto(std::string_view conteudo);
void liberaProsodia();

std::vector<std::string> classificaTexto(std::string_view texto);
std::vector<std::string> aplicaEntoacao(const std::vector<std::string>& classificada);
std::vector<std::string> calculaProsodia(const std::vector<std::string>& fonemas, double fatorTom, double fatorDuracao);

// --- consultas (testes, ferramentas) ------------------------------------------------
// Duração em ms do fonema no "[DURAÇÃO]"; -1 quando não está lá.
int duracaoFonema(std::string_view fonema);
std::string classeChave(std::string_view palavra);  // "XX" quando não é chave
int hertzBase();
int nivelTom(int digito);
bool temDifone(std::string_view primeiro, std::string_view segundo);
const std::vector<std::string>& listaDifones();  // "A-B", em maiúsculas, ordenada
const std::vector<TProsodia>& especificacoes();

// Para onde vão os avisos do carregador (o padrão registra e avisa o usuário
// pela saidaVoz).
void defineAvisoProsodia(void (*aviso)(const std::string& textoAnsi));
