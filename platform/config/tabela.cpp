// A tabela de todas as chaves de Ouvira.ini que o programa lê, e a leitura
// pela tabela.
#include <iterator>
#include <string>

#include "platform/config/config.h"
#include "platform/perfil/perfil.h"
#include "platform/texto/texto.h"

namespace {

using L = LeituraConfig;
using T = TipoConfig;
// Short names for the two reader columns of each row: first the current construction, then the
// previous one. DIRLETRAS has E, D, so it is expanded in the current one and read directly in the
// previous one.
constexpr L D = L::direta, E = L::expandida;

// clang-format off
constexpr ChaveConfig tabela[] = {
    {Config::tabCores, "VIDEO", "TABCORES", false, D, D, 81, T::lista, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", nullptr,
     "a cor da tela para cada um dos 16 índices"},
    {Config::coresFixas, "VIDEO", "CORESFIXAS", false, D, D, 81, T::sim, "N", nullptr, "os scripts não trocam as cores"},
    {Config::lento, "VIDEO", "LENTO", false, D, D, 81, T::sim, "N", nullptr, "rolagem da tela por cópia de bloco"},
    {Config::corFundoTela, "VIDEO", "CORFUNDO", false, D, D, 81, T::numero, "0", nullptr, "cor de fundo inicial"},
    {Config::corLetraTela, "VIDEO", "CORLETRA", false, D, D, 81, T::numero, "15", nullptr, "cor das letras inicial"},
    {Config::fonte, "VIDEO", "FONTE", false, D, D, 81, T::texto, "Lucida Console", nullptr, "a fonte da janela"},
    {Config::larguraLetra, "VIDEO", "LARGURALETRA", false, D, D, 81, T::numero, "", nullptr,
     "largura da letra em pixels (vazio: pela tela)"},
    {Config::alturaLetra, "VIDEO", "ALTURALETRA", false, D, D, 81, T::numero, "", nullptr,
     "altura da letra em pixels (vazio: pela tela)"},
    {Config::cantoTela, "VIDEO", "CANTOTELA", false, D, D, 81, T::sim, "SIM", nullptr,
     "a janela no canto da tela; não: maximizada"},
    {Config::fatorLente, "VIDEO", "AMPLIF", false, D, D, 81, T::numero, "2", nullptr,
     "fator da lente de aumento (construção anterior)"},
    {Config::modoBraille, "BRAILLE", "MODO", false, D, D, 81, T::numero, "0", nullptr,
     "modo da digitação braille por acordes"},
    {Config::linhaBraille, "BRAILLE", "LINHA", false, E, E, 256, T::naoN, "S", nullptr,
     "mostrar na linha braille (BrlAPI) o que se lê; N desliga"},
    {Config::tempoMensagemBraille, "BRAILLE", "TEMPOMENSAGEM", false, E, E, 256, T::numero, "4", nullptr,
     "segundos que uma mensagem fica na linha braille (0: nenhuma)"},

    {Config::ampliacao, "BAIXAVISAO", "AMPLIACAO", false, E, E, 256, T::numero, "0", nullptr,
     "fator da lupa de linha, 0 desligada (3 quando inválido)"},
    {Config::corLetraLupa, "BAIXAVISAO", "CORLETRA", false, E, E, 256, T::numero, "14", nullptr, "cor das letras da lupa"},
    {Config::corFundoLupa, "BAIXAVISAO", "CORFUNDO", false, E, E, 256, T::numero, "6", nullptr, "cor de fundo da lupa"},
    {Config::corCursorLupa, "BAIXAVISAO", "CORCURSOR", false, E, E, 256, T::numero, "3", nullptr,
     "cor do caractere do cursor na lupa"},

    {Config::legado, "OUVIRA", "LEGADO", false, E, E, 256, T::sim, "", nullptr, "busca legada no Ouvira.ini do Windows"},
    {Config::pgmOuvira, "OUVIRA", "PGMOUVIRA", false, E, E, 256, T::pasta, "", nullptr,
     "pasta dos programas da família, o \"@\\\" das expansões"},
    {Config::programaEndereco, "OUVIRA", "PROG.HTM", false, E, E, 256, T::texto, "", nullptr,
     "programa que abre endereços da web"},
    {Config::programaExtensao, "OUVIRA", "PROG.", true, E, E, 256, T::texto, "", nullptr,
     "programa que abre os documentos de uma extensão (o sufixo)"},
    {Config::tempoEsperaVolta, "OUVIRA", "TEMPOESPERAPROGVOLTAR", false, E, E, 256, T::numero, "1000", "500",
     "pausa em ms depois da volta de um programa"},
    {Config::portaParalela, "OUVIRA", "PORTAPARALELA", false, E, E, 256, T::texto, "/dev/parport0", nullptr,
     "dispositivo da porta paralela do sensor"},
    {Config::fonteMidi, "OUVIRA", "FONTEMIDI", false, E, E, 256, T::texto, "", nullptr,
     "fonte de sons MIDI (vazio: a General MIDI do sistema)"},

    {Config::velocidade, "TRADUTOR", "VELOCIDADE", false, E, E, 256, T::numero, "3", nullptr,
     "velocidade 1..5 da voz gravada"},
    {Config::dirLetras, "TRADUTOR", "DIRLETRAS", false, E, D, 256, T::pasta, "c:\\ovbase\\som\\letras", nullptr,
     "pasta das letras e dos sons com nome"},
    {Config::sapi, "TRADUTOR", "SAPI", false, E, E, 256, T::naoN, "N", nullptr, "fala pelo servidor de fala"},
    {Config::saidaDeAudio, "TRADUTOR", "SAIDADEAUDIO", false, D, D, 81, T::texto, "", nullptr,
     "nome do dispositivo de saída de áudio"},
    {Config::dirLetrasDifones, "TRADUTOR", "dirLetras", false, D, D, 81, T::pasta, "c:\\ovbase\\som\\letras", nullptr,
     "pasta das letras do sintetizador de difones"},
    {Config::dirDifones, "TRADUTOR", "DIRDIFONES", false, D, D, 256, T::pasta, "c:\\ovbase\\som\\difones", nullptr,
     "pasta do banco de difones"},

    {Config::vozServidor, "SERVFALA", "VOZ", false, E, E, 256, T::numero, "0", nullptr, "voz do servidor de fala"},
    {Config::velocidadeServidor, "SERVFALA", "VELOCIDADE", false, E, E, 256, T::numero, "0", nullptr,
     "velocidade do servidor de fala"},
    {Config::tomServidor, "SERVFALA", "TOM", false, E, E, 256, T::numero, "0", nullptr, "tom do servidor de fala"},
    {Config::tipoSapi, "SERVFALA", "TIPOSAPI", false, E, E, 256, T::numero, "0", nullptr,
     "tipo do servidor de fala (3, 4, 5, 54)"},

    {Config::difones, "SINTETIZADOR", "DIFONES", true, E, E, 256, T::texto, "", nullptr,
     "banco por velocidade (o banco é sempre DIFONES2)"},
    {Config::corteFon, "SINTETIZADOR", "CORTEFON", true, E, E, 256, T::numero, "0,200,400,750,500", nullptr,
     "corte das sílabas átonas"},
    {Config::sobraFon, "SINTETIZADOR", "SOBRAFON", true, E, E, 256, T::numero, "500,500,500,400,400", nullptr,
     "sobra dos fonemas"},
    {Config::interPal, "SINTETIZADOR", "INTERPAL", true, E, E, 256, T::numero, "900,500,100,120,80", nullptr,
     "intervalo entre palavras"},
    {Config::cortaFala, "SINTETIZADOR", "CORTAFALA", true, E, E, 256, T::naoN, "N,N,N,N,S", nullptr,
     "o tocador encurta a fala"},
    {Config::rapidinho, "SINTETIZADOR", "RAPIDINHO", true, E, E, 256, T::naoN, "N", nullptr,
     "o tocador acelera a fala"},
    {Config::pausaPonto, "SINTETIZADOR", "PAUSAPONTO", true, E, E, 256, T::numero, "250", nullptr,
     "pausa depois do ponto, em ms"},
    {Config::pausaVirgula, "SINTETIZADOR", "PAUSAVIRG", true, E, E, 256, T::numero, "150", nullptr,
     "pausa depois da vírgula, em ms"},
    {Config::pausaDoisPontos, "SINTETIZADOR", "PAUSADOISPONTOS", true, E, E, 256, T::numero, "200", nullptr,
     "pausa depois de dois pontos, em ms"},

    {Config::bancoMbrola, "MARELATTS", "MBROLA_DB", false, E, E, 256, T::texto, "br4", nullptr,
     "a voz do MBROLA"},
    {Config::baseMotor, "MARELATTS", "BASE", false, E, E, 256, T::texto, "portug", nullptr,
     "nome dos arquivos de dados do motor"},
    {Config::pastaMotor, "MARELATTS", "DIR", false, E, E, 256, T::pasta, "", nullptr,
     "pasta dos dados do motor (vazio: a do MBROLA ou a do kit)"},

    {Config::dirRotix, "ROTIX", "DIRROTIX", false, E, E, 256, T::pasta, "", nullptr,
     "pasta dos sons do programa"},
    {Config::servidorAberto, "SINTONIZA", "SERVIDORABERTO", false, E, E, 256, T::lista, "", nullptr,
     "servidores do diretório aberto (vazio: os do nome do diretório)"},
    {Config::site, "SINTONIZA", "SITE", false, E, E, 256, T::texto, "", nullptr, "endereço do site de rádios"},
    {Config::dominio, "SINTONIZA", "DOMINIO", false, E, E, 256, T::texto, "", nullptr, "domínio do site de rádios"},
    {Config::diretorio, "SINTONIZA", "DIRETORIO", false, E, E, 256, T::texto, "", nullptr,
     "o diretório de rádios pesquisado"},
    {Config::leitor, "SINTONIZA", "LEITOR", false, E, E, 256, T::texto, "", nullptr,
     "outro visualizador para o relatório"},
    {Config::pais, "SINTONIZA", "PAIS", false, E, E, 256, T::texto, "", nullptr,
     "o país padrão da pesquisa no diretório aberto (vazio: todos)"},
    {Config::falaTitulos, "SINTONIZA", "FALATITULOS", false, E, E, 256, T::naoN, "S", nullptr,
     "títulos da transmissão ditos quando mudam"},
    {Config::volumeRadio, "SINTONIZA", "VOLUME", false, E, E, 256, T::numero, "100", nullptr,
     "volume da rádio, 0 a 100 por cento"},
    {Config::bitrateMinimo, "SINTONIZA", "BITRATEMINIMO", false, E, E, 256, T::numero, "", nullptr,
     "taxa mínima em kbit/s das rádios pesquisadas no diretório aberto (vazio: qualquer)"},
    {Config::codec, "SINTONIZA", "CODEC", false, E, E, 256, T::texto, "", nullptr,
     "o formato das rádios pesquisadas no diretório aberto: MP3, AAC, OGG... (vazio: qualquer)"},
};
// clang-format on

constexpr bool naOrdemDasChaves() {
    // Runs at compile time. Each row must sit at the index equal to its id, because chaveConfig
    // indexes the table without searching; a row inserted, swapped or repeated in the middle
    // breaks the equality and stops the build.
    for (size_t i = 0; i < std::size(tabela); ++i)
        if (static_cast<size_t>(tabela[i].id) != i) return false;
    // The loop alone would accept a table whose last rows are absent, since the rows present would
    // still match. Comparing the size with Config::total catches a key added at the end of the
    // enum without its row.
    return std::size(tabela) == static_cast<size_t>(Config::total);
}
static_assert(naOrdemDasChaves(), "uma linha por chave, na ordem de Config");

}  // namespace

std::span<const ChaveConfig> tabelaConfig() { return tabela; }

// A plain index, with no bounds test: id has to be a real key, as Config::total is only the count
// and has no row. The reference points into the constant table, so it may be kept.
const ChaveConfig& chaveConfig(Config id) { return tabela[static_cast<size_t>(id)]; }

// Commas split the default only in a key that takes a suffix and is not a lista. TABCORES
// therefore returns its whole list of colours, and PAUSAPONTO, with a single "250", gives the same
// value for each speed.
std::string padraoConfig(Config id, std::string_view sufixo) {
    const ChaveConfig& c = chaveConfig(id);
    // A null padraoAnterior means both constructions share the default. TEMPOESPERAPROGVOLTAR has
    // both: "1000" in the current one and "500" in the previous one.
    std::string p = !perfil.configLegado && c.padraoAnterior ? c.padraoAnterior : c.padrao;
    // "a,b,c,d,e": o item da velocidade do sufixo (um só item vale para todas)
    if (c.comSufixo && c.tipo != TipoConfig::lista && p.find(',') != std::string::npos) {
        // Turns the speed digit into an index from zero: "3" gives 2. An empty suffix, a longer
        // one or one that is not a digit 1 to 9 falls to the first item.
        int n = sufixo.size() == 1 && sufixo[0] >= '1' && sufixo[0] <= '9' ? sufixo[0] - '1' : 0;
        size_t ini = 0;
        // Each turn moves ini to just after the next comma. With "0,200,400,750,500" and n = 2, it
        // goes from 0 to 2 and then to 6, where "400" begins.
        for (int i = 0; i < n && ini != std::string::npos; ++i) {
            ini = p.find(',', ini);
            if (ini != std::string::npos) ++ini;
        }
        // The list ran out before the item asked for: suffix "6" on a list of five gives an empty
        // default, not the last item.
        if (ini == std::string::npos) return {};
        // For the last item find returns npos; the subtraction then leaves a huge count, which
        // substr cuts at the end of the text.
        return p.substr(ini, p.find(',', ini) - ini);
    }
    return p;
}

// Joins the row to the reader it names. With PROG. and the suffix "TXT" the key looked up is
// "PROG.TXT"; for a key without comSufixo the suffix is ignored, so passing one does no more than
// the plain call.
std::string leConfig(Config id, std::string_view sufixo) {
    const ChaveConfig& c = chaveConfig(id);
    std::string chave = c.chave;
    if (c.comSufixo) chave += sufixo;
    std::string padrao = padraoConfig(id, sufixo);
    // The same key can use a different reader in each construction, so the column is picked by the
    // profile. gravaConfig looks at leituraAnterior too when choosing its file: a change in that
    // column moves both the read and the write.
    if ((perfil.configLegado ? c.leitura : c.leituraAnterior) == LeituraConfig::direta)
        return leConfigDireto(c.secao, chave, padrao, c.tamanho);
    std::string v = leConfig(c.secao, chave);
    // The expanding reader takes no default, so it is applied here, to a missing key and to an
    // empty one alike. It enters after the expansion: an "@" written in the table's default would
    // be returned as it is.
    return v.empty() ? padrao : v;
}

// No range is applied here: a VOLUME of 300 goes to numeroConfig just as 30 does, so limits belong
// to whoever asks for the number.
int32_t leConfigNumero(Config id, std::string_view sufixo) {
    std::string a = apara(leConfig(id, sufixo));
    size_t k = (!a.empty() && (a[0] == '-' || a[0] == '+')) ? 1 : 0;
    // Only the first character after an optional sign is tested. "-5" passes; "", "abc" and a lone
    // "-" take the default, the size test coming first so that a[k] stays inside the text.
    // LARGURALETRA has an empty default, so there numeroConfig receives an empty text.
    if (k >= a.size() || a[k] < '0' || a[k] > '9') return numeroConfig(padraoConfig(id, sufixo));
    return numeroConfig(a);
}

bool leConfigSim(Config id, std::string_view sufixo) {
    std::string v = leConfig(id, sufixo);
    // Needed for the direct reader, which can hand back an empty text; the expanded one has
    // already applied the default. It may still be empty afterwards, as with LEGADO, and then the
    // answer is no.
    if (v.empty()) v = padraoConfig(id, sufixo);
    // The two types differ on any other text: "1" is yes for FALATITULOS, a naoN key, and no for
    // CORESFIXAS, a sim key, because valorSim wants an S. Changing a key's tipo in the table
    // therefore changes how existing files are understood.
    if (chaveConfig(id).tipo == TipoConfig::naoN) return !v.empty() && v[0] != 'N' && v[0] != 'n';
    return valorSim(v);
}
