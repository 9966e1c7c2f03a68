// lugaresDiretorio: os lugares que a pesquisa do diretório aberto entende.
// As palavras do texto que nomeiam um estado brasileiro ou um país (em
// português) viram os filtros state e countrycode do diretório; as outras
// são pesquisadas como antes. Os nomes dos países em português também são
// os do relatório.
#pragma once
#include <string>
#include <string_view>

// O que o texto da pesquisa diz de lugar.
//
// Regras: um estado vale pelo nome, com ou sem acentos, em qualquer caixa
// ("bahia", "Rio Grande do Sul", "sao paulo"), menos "Pará", que sem o acento
// é a palavra "para"; pela sigla só em maiúsculas ("BA", "RS"), e, num texto
// todo em maiúsculas, só como última palavra (para "ROCK SP" sim, "RADIO AM
// FM" não). Um país vale pelo nome em português, com ou sem acentos
// ("portugal", "Moçambique", "estados unidos", "EUA"). Vale o primeiro estado
// e o primeiro país achados; uma preposição logo antes do lugar ("samba na
// bahia", "fado em portugal") sai com ele. Um estado brasileiro também filtra
// o país (BR).
struct LugarDaPesquisa {
    std::string palavras;     // o resto do texto (ANSI), pesquisado por nome e etiqueta
    std::string estado;       // como o diretório o escreve (UTF-8): "Bahia", "São Paulo"; vazio: nenhum
    std::string codigoPais;   // "BR", "PT"; vazio: nenhum
    std::string ondeFalado;   // ANSI: "na Bahia", "em Portugal"; vazio sem lugar
    bool achou() const { return !estado.empty() || !codigoPais.empty(); }
};

// Analisa o texto (ANSI). Sem lugar, palavras é o texto como veio.
LugarDaPesquisa analisaLugar(const std::string& textoAnsi);

// O nome do país em português (UTF-8) pelo código de duas letras (qualquer
// caixa); nullptr quando não está na tabela.
const char* nomePaisEmPortugues(std::string_view codigo);

// "em Portugal", "no Brasil", "na Argentina" (ANSI), pelo código; um código
// fora da tabela dá "no país XX".
std::string ondePais(std::string_view codigo);
