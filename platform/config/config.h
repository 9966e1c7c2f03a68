// Ouvira.ini: o arquivo de configurações da família de programas. Toda chave
// que o programa lê está numa tabela só (tabela.cpp): seção, chave, leitor,
// tamanho, tipo e padrão. Quem lê pede pela chave (leConfig(Config::...)).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Pasta de Ouvira.ini (forma Windows ANSI, sem barra final): a do AppData
// quando o arquivo está lá, senão C:\windows quando está lá, senão a do AppData.
std::string pastaConfig();

// --- os dois leitores -----------------------------------------------------------
// Lê uma chave de Ouvira.ini na pasta de configurações, com a busca legada e
// as expansões de "@" (pasta do programa, "@@\" pasta de configurações,
// "@\" pasta PGMOUVIRA). Até 255 caracteres.
std::string leConfig(std::string_view secao, std::string_view chave);
// Lê uma chave diretamente de Ouvira.ini na pasta de configurações, sem
// expansões (VIDEO, BRAILLE, SAIDADEAUDIO...). tamanho: como o leitor de perfis.
std::string leConfigDireto(std::string_view secao, std::string_view chave, std::string_view padrao,
                           size_t tamanho = 81);

// Liga ou desliga a busca legada (OUVIRA/LEGADO, lida por iniciaFala).
void defineBuscaLegada(bool ligada);
bool buscaLegada();
// Sim quando a primeira letra é S ou s.
bool valorSim(std::string_view valor);

// --- a tabela -------------------------------------------------------------------
enum class Config : uint8_t {
    // VIDEO e BRAILLE: a janela do console
    tabCores, coresFixas, lento, corFundoTela, corLetraTela, fonte, larguraLetra, alturaLetra, cantoTela,
    fatorLente, modoBraille, linhaBraille, tempoMensagemBraille,
    // BAIXAVISAO: a lupa de linha
    ampliacao, corLetraLupa, corFundoLupa, corCursorLupa,
    // OUVIRA
    legado, pgmOuvira, programaEndereco, programaExtensao, tempoEsperaVolta, portaParalela, fonteMidi,
    // TRADUTOR: a voz gravada e o sintetizador de difones
    velocidade, dirLetras, sapi, saidaDeAudio, dirLetrasDifones, dirDifones,
    // SERVFALA: o servidor de fala
    vozServidor, velocidadeServidor, tomServidor, tipoSapi,
    // SINTETIZADOR: uma chave por velocidade (o sufixo é o dígito 1..5)
    difones, corteFon, sobraFon, interPal, cortaFala, rapidinho, pausaPonto, pausaVirgula, pausaDoisPontos,
    // MARELATTS: o motor português
    bancoMbrola, baseMotor, pastaMotor,
    // ROTIX e SINTONIZA
    dirRotix, servidorAberto, site, dominio, diretorio, leitor, pais, falaTitulos, volumeRadio, bitrateMinimo,
    codec,
    total
};

// Direta: a chave lida do arquivo como está (o padrão só quando ela falta).
// Expandida: leConfig (busca legada e "@"; o padrão quando vem vazia).
enum class LeituraConfig : uint8_t { direta, expandida };
// Como o texto é entendido. sim: sim quando começa por S; naoN: sim a menos
// que comece por N; numero: numeroConfig; lista: itens separados por vírgulas.
enum class TipoConfig : uint8_t { texto, pasta, numero, sim, naoN, lista };

struct ChaveConfig {
    Config id;
    const char* secao;
    const char* chave;       // com sufixo: o começo da chave (PROG., CORTEFON...)
    bool comSufixo;
    LeituraConfig leitura;   // na construção atual
    LeituraConfig leituraAnterior;
    size_t tamanho;          // da leitura direta (como o leitor de perfis)
    TipoConfig tipo;
    // Padrão; numa chave por velocidade, "a,b,c,d,e" dá um por velocidade.
    const char* padrao;
    const char* padraoAnterior;  // nullptr: o mesmo
    const char* significado;
};

std::span<const ChaveConfig> tabelaConfig();
const ChaveConfig& chaveConfig(Config id);
// O padrão da chave nesta construção (o da velocidade, quando é por velocidade).
std::string padraoConfig(Config id, std::string_view sufixo = {});

// O texto da chave, com o padrão da tabela aplicado.
std::string leConfig(Config id, std::string_view sufixo = {});
// O número da chave; um texto sem número (vazio, "abc") dá o padrão.
int32_t leConfigNumero(Config id, std::string_view sufixo = {});
// Sim ou não, pelo tipo da chave (sim ou naoN); vazia: o padrão.
bool leConfigSim(Config id, std::string_view sufixo = {});

// Grava a chave (valor em ANSI) no Ouvira.ini que leConfig lê nesta
// construção, sem tocar no resto dele; sem nenhum, cria o da construção (o do
// AppData na atual, o da pasta do Windows na anterior). Falso: erro diz por quê
// e nada foi gravado.
bool gravaConfig(Config id, std::string_view valorAnsi, std::string& erro, std::string_view sufixo = {});
