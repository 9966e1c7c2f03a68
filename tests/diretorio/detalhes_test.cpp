// A pesquisa com filtros, os detalhes gravados ao lado da lista e o voto,
// contra servidores de teste em 127.0.0.1 nomeados em SERVIDORABERTO; as
// frases dos detalhes e o aviso de nada encontrado.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/diretorioAberto.h"
#include "platform/texto/texto.h"
#include "tests/comum/pasta_teste.h"
#include "tests/rede/servidor_teste.h"

namespace {

// The last digit matters to the fake vote handler, which picks its answer by it; the first digits
// are shared with the uuids that the vote test builds.
const std::string uuidRoda = "a1b2c3d4-0000-4000-8000-000000000001";
const std::string uuidPagina = "a1b2c3d4-0000-4000-8000-000000000002";

// Toda pesquisa acha as mesmas duas rádios: uma com transmissão, uma só com página.
void diretorioDeTeste(ConexaoTeste& c) {
    // The answer doesn't depend on the query, so a wrong filter can't show up in the stations
    // found. The tests check filters by reading the queries the server recorded.
    if (c.pedido.rfind("GET /json/stations/search?", 0) == 0) {
        c.envia(respostaHttp("200 OK", {"Content-Type: application/json"}, R"([
            {"stationuuid": ")" + uuidRoda + R"(", "name": "Roda de Choro", "url_resolved": "http://fluxo.exemplo/roda",
             "homepage": "https://roda.exemplo/", "tags": "choro,samba", "country": "Brazil", "countrycode": "BR",
             "state": "Bahia", "language": "portuguese,english", "votes": 12, "clickcount": 340, "codec": "MP3",
             "bitrate": 128, "hls": 1, "lastcheck": 1, "lastcheckok": 1,
             "lastcheckoktime": "2024-05-01 10:20:30", "lastcheckoktime_iso8601": "2024-05-01T10:20:30Z"},
            {"stationuuid": ")" + uuidPagina + R"(", "name": "Só Página", "url": "", "url_resolved": "",
             "homepage": "https://pagina.exemplo/", "country": "Portugal", "countrycode": "PT", "state": "",
             "language": "", "votes": 1, "clickcount": 0, "codec": "UNKNOWN", "bitrate": 0, "hls": 0,
             "lastcheckok": 1, "lastcheckoktime": "2024-04-30 09:00:00"}])"));
    } else if (c.pedido.rfind("GET /json/vote/", 0) == 0) {
        // a resposta depende do fim do uuid
        std::string linha = linhasDoPedido(c.pedido).at(0);
        // "GET /json/vote/" has 15 characters, so the uuid starts at index 15 and runs to the
        // space before the protocol.
        std::string uuid = linha.substr(15, linha.find(' ', 15) - 15);
        char fim = uuid.back();
        // Endings 4 and 5 send "ok" as a string instead of a boolean, 6 is not JSON at all, and
        // any ending not listed, such as 8, gets a refusal without a message.
        std::string corpo = fim == '1'   ? R"({"ok": true, "message": "voted for station successfully"})"
                            : fim == '2' ? R"({"ok": false, "message": "VoteError 'you are voting for the same station too often'"})"
                            : fim == '3' ? R"({"ok": false, "message": "VoteError 'could not find station with matching id'"})"
                            : fim == '4' ? R"({"ok": "false", "message": "MySqlError { ERROR 1406 }"})"
                            : fim == '5' ? R"({"ok": "true", "message": "voted"})"
                            : fim == '6' ? "<html>manutenção</html>"
                                         : R"({"ok": false})";
        // Ending 7 drops the body chosen above and answers 404, which stands for a server that
        // can't take the vote.
        if (fim == '7') c.envia(respostaHttp("404 Not Found", {}, ""));
        else c.envia(respostaHttp("200 OK", {"Content-Type: application/json"}, corpo));
    } else {
        c.envia(respostaHttp("404 Not Found", {}, ""));
    }
}

// As consultas (o que vem depois de "search?") que o servidor recebeu.
std::vector<std::string> consultas(const ServidorTeste& s) {
    std::vector<std::string> r;
    for (const auto& p : s.pedidos()) {
        std::string l = linhasDoPedido(p).at(0);
        size_t a = l.find("search?");
        // Skips the 7 characters of "search?" and stops at the last space, the one before the
        // protocol. In "GET /json/stations/search?name=x HTTP/1.0", a is 19 and the last space is
        // at 32, so 32 - 19 - 7 = 6 characters are kept: "name=x".
        if (a != std::string::npos) r.push_back(l.substr(a + 7, l.rfind(' ') - a - 7));
    }
    return r;
}

// The tests change the search defaults by rewriting the ini file with configura and then look at
// what the first server received. The second server is there to show that it is left alone while
// the first one answers.
class DiretorioComFiltros : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = criaPastaTeste("detalhes");
        setenv("XDG_CACHE_HOME", (pasta_ + "/cache").c_str(), 1);
        // Starts with no extra keys, so a test that never calls configura runs with the program's
        // own defaults.
        configura("");
    }
    void configura(const std::string& chaves) {
        // Opening the stream truncates the file, so keys from an earlier call don't survive. The
        // extra keys go last and so fall in the [SINTONIZA] section; each needs its own line
        // ending.
        std::ofstream(pasta_ + "/config/Ouvira/Ouvira.ini", std::ios::binary)
            << "[SINTONIZA]\r\nSERVIDORABERTO=" << primeiro_.url("") << "," << segundo_.url("") << "\r\n" << chaves;
    }
    std::string pasta_;
    ServidorTeste primeiro_{diretorioDeTeste};
    ServidorTeste segundo_{diretorioDeTeste};
};

// The fixed end of every search query. Queries are compared as whole strings, so the order of the
// parameters counts too.
const char* const cauda = "&hidebroken=true&order=clickcount&reverse=true&limit=100";

}  // namespace

TEST_F(DiretorioComFiltros, LugarDoTextoEPadroesDoOuviraViramFiltros) {
    struct {
        const char* texto;
        const char* chaves;   // do Ouvira.ini
        std::vector<std::string> esperadas;
    } casos[] = {
        {"samba bahia", "", {"name=samba&state=Bahia&countrycode=BR", "tag=samba&state=Bahia&countrycode=BR"}},
        {"fado portugal", "", {"name=fado&countrycode=PT", "tag=fado&countrycode=PT"}},
        {"pagode São Paulo", "", {"name=pagode&state=S%C3%A3o%20Paulo&countrycode=BR",
                                  "tag=pagode&state=S%C3%A3o%20Paulo&countrycode=BR"}},
        // só o lugar: uma pergunta, só com os filtros
        {"rio grande do sul", "", {"state=Rio%20Grande%20do%20Sul&countrycode=BR"}},
        // sem lugar, o texto vai como veio
        {"rock  nacional", "", {"name=rock%20%20nacional", "tag=rock%20%20nacional"}},
        // os padrões do Ouvira.ini; o país do texto vale no lugar de PAIS
        {"samba", "PAIS=pt\r\nBITRATEMINIMO=128\r\nCODEC=MP3\r\n",
         {"name=samba&countrycode=PT&bitrateMin=128&codec=MP3", "tag=samba&countrycode=PT&bitrateMin=128&codec=MP3"}},
        {"samba bahia", "PAIS=PT\r\n", {"name=samba&state=Bahia&countrycode=BR", "tag=samba&state=Bahia&countrycode=BR"}},
        {"fado", "PAIS=TODOS\r\nBITRATEMINIMO=0\r\nCODEC=TODOS\r\n", {"name=fado", "tag=fado"}},
        {"fado", "CODEC=AAC+\r\n", {"name=fado&codec=AAC%2B", "tag=fado&codec=AAC%2B"}},
    };
    // The server's log grows through all the cases, so this keeps how many queries were already
    // checked. The first three cases send two each, so the fourth starts at 6 and its single query
    // is the only new one.
    size_t vistas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        configura(c.chaves);
        int total = 0;
        // The search takes its text in Windows-1252, hence ansi, while the query goes out as
        // percent-encoded UTF-8: the "ã" of "São" becomes %C3%A3.
        ASSERT_EQ(pesquisaDiretorioAberto(ansi(c.texto), "C:\\radios.txt", total), ErroDiretorio::nenhum);
        // The name and tag queries both return the same two stations, so four entries arrive and
        // two must remain after merging. With a single query the total is the same.
        EXPECT_EQ(total, 2);
        std::vector<std::string> todas = consultas(primeiro_);
        std::vector<std::string> novas(todas.begin() + static_cast<long>(vistas), todas.end());
        vistas = todas.size();
        std::vector<std::string> esperadas;
        for (const auto& e : c.esperadas) esperadas.push_back(e + cauda);
        // Compares the number and order of the queries as well as their text: the one by name
        // comes before the one by tag.
        EXPECT_EQ(novas, esperadas);
    }
    EXPECT_TRUE(segundo_.pedidos().empty());
}

TEST_F(DiretorioComFiltros, AvisoDeNadaEncontradoDizOsFiltros) {
    struct {
        const char* texto;
        const char* chaves;
        const char* aviso;
    } casos[] = {
        {"samba bahia", "", "Nenhuma rádio encontrada para samba na Bahia."},
        {"bahia", "", "Nenhuma rádio encontrada na Bahia."},
        {"fado em portugal", "", "Nenhuma rádio encontrada para fado em Portugal."},
        {"samba", "", ""},
        {"samba", "PAIS=PT\r\n", "Nenhuma rádio encontrada para samba em Portugal."},
        {"fado portugal", "BITRATEMINIMO=128\r\nCODEC=AAC\r\n",
         "Nenhuma rádio encontrada para fado em Portugal, em AAC, com pelo menos 128 kbit/s."},
        {"xyzzy", "BITRATEMINIMO=320\r\n", "Nenhuma rádio encontrada para xyzzy, com pelo menos 320 kbit/s."},
    };
    for (const auto& c : casos) {
        configura(c.chaves);
        // Only the text is passed in, so the filters in the sentence must come from the place
        // found in the text and from the ini file just written. With no filter at all the notice
        // is empty, as in the plain "samba" case.
        EXPECT_EQ(avisoNadaEncontrado(ansi(c.texto)), ansi(c.aviso)) << c.texto;
    }
}

TEST_F(DiretorioComFiltros, DetalhesGravadosAoLadoDaListaELidosPeloEndereco) {
    DetalhesEstacao d;
    EXPECT_FALSE(detalhesDaEstacao("http://fluxo.exemplo/roda", d));  // nenhuma pesquisa ainda
    int total = 0;
    ASSERT_EQ(pesquisaDiretorioAberto("samba", "C:\\radios.txt", total), ErroDiretorio::nenhum);
    ASSERT_EQ(total, 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(pasta_ + "/c/radios.txt.detalhes"));

    // The spaces around the address are deliberate: the lookup has to trim them before comparing.
    ASSERT_TRUE(detalhesDaEstacao(" http://fluxo.exemplo/roda ", d));
    EXPECT_EQ(d.uuid, uuidRoda);
    EXPECT_EQ(d.nome, "Roda de Choro");
    EXPECT_EQ(d.codec, "MP3");
    EXPECT_EQ(d.bitrate, 128);
    EXPECT_TRUE(d.hls);
    EXPECT_EQ(d.codigoPais, "BR");
    EXPECT_EQ(d.estado, "Bahia");
    EXPECT_EQ(d.idioma, "portuguese,english");
    EXPECT_EQ(d.votos, 12);
    EXPECT_EQ(d.cliques, 340);
    EXPECT_EQ(d.ultimaVerificacaoOk, horaDoDiretorio("2024-05-01 10:20:30"));
    EXPECT_EQ(d.paginaInicial, "https://roda.exemplo/");
    // a rádio sem transmissão vem pela página, que é o endereço do relatório
    ASSERT_TRUE(detalhesDaEstacao("https://pagina.exemplo/", d));
    EXPECT_EQ(d.uuid, uuidPagina);
    // d still holds the previous station, whose hls was true, so this also shows that a lookup
    // overwrites the old fields.
    EXPECT_FALSE(d.hls);
    EXPECT_FALSE(detalhesDaEstacao("http://fluxo.exemplo/outra", d));
    EXPECT_FALSE(detalhesDaEstacao("", d));

    // uma pesquisa nova noutra lista: valem os detalhes dela
    ASSERT_EQ(pesquisaDiretorioAberto("fado", "C:\\temp2.txt", total), ErroDiretorio::nenhum);
    EXPECT_TRUE(detalhesDaEstacao("http://fluxo.exemplo/roda", d));
    std::filesystem::remove(pasta_ + "/c/temp2.txt.detalhes");
    // The details of radios.txt are still on disk with this same address, yet the lookup fails: it
    // reads the file of the latest search and doesn't fall back to an older list.
    EXPECT_FALSE(detalhesDaEstacao("http://fluxo.exemplo/roda", d));
    // um arquivo estragado não derruba ninguém
    ASSERT_EQ(pesquisaDiretorioAberto("fado", "C:\\temp2.txt", total), ErroDiretorio::nenhum);
    // Cuts the JSON in the middle of an array, under an address that would otherwise be found, so
    // only the parse error can make the lookup fail.
    std::ofstream(pasta_ + "/c/temp2.txt.detalhes", std::ios::trunc) << "{\"http://fluxo.exemplo/roda\": [1, 2";
    EXPECT_FALSE(detalhesDaEstacao("http://fluxo.exemplo/roda", d));
}

TEST(FrasesDosDetalhes, FormatoLugarVotosVerificacaoEPagina) {
    // A fixed "now" is handed to the phrases, so the ages below don't depend on the day the test
    // runs.
    const std::time_t agora = static_cast<std::time_t>(horaDoDiretorio("2024-05-04 12:00:00"));
    DetalhesEstacao d;
    d.codec = "MP3";
    d.bitrate = 128;
    d.hls = true;
    d.codigoPais = "BR";
    d.pais = "Brazil";
    d.estado = "Bahia";
    d.idioma = "portuguese";
    d.votos = 12;
    d.cliques = 340;
    // Three days and one hour, or 262800 seconds; the phrase counts whole days, so 262800 / 86400
    // gives 3.
    d.ultimaVerificacaoOk = agora - 3 * 86400 - 3600;
    d.paginaInicial = "https://roda.exemplo/";
    EXPECT_EQ(frasesDosDetalhes(d, agora),
              (std::vector<std::string>{"MP3, 128 kbit/s", "HLS", ansi("Brasil, Bahia, português"),
                                        "12 votos, 340 cliques", ansi("funcionou pela última vez há 3 dias"),
                                        ansi("página: https://roda.exemplo/")}));

    // quando funcionou: agora há pouco, horas, ontem, dias
    struct {
        // Seconds between the last good check and now. The negative one puts the check 300 seconds
        // ahead of now, as when the two clocks disagree, and must still read as today.
        int64_t passou;
        const char* frase;
    } tempos[] = {
        {600, "funcionou pela última vez hoje"},        {-300, "funcionou pela última vez hoje"},
        {3600, "funcionou pela última vez há 1 hora"},  {5 * 3600 + 59, "funcionou pela última vez há 5 horas"},
        {30 * 3600, "funcionou pela última vez ontem"}, {48 * 3600, "funcionou pela última vez há 2 dias"},
    };
    for (const auto& t : tempos) {
        d.ultimaVerificacaoOk = agora - t.passou;
        // Index 4 is the check phrase, after format, HLS, place and votes. Phrases for unknown
        // data are left out, so this index holds only while d keeps all of those fields filled.
        EXPECT_EQ(frasesDosDetalhes(d, agora)[4], ansi(t.frase)) << t.passou;
    }

    // o que não se sabe não é dito; o país fora da tabela fica como veio
    DetalhesEstacao pouco;
    // The codec name "unknown" counts as no codec, and with no bitrate either the format phrase
    // disappears altogether.
    pouco.codec = "unknown";
    pouco.pais = "Atlantis";
    pouco.codigoPais = "ZZ";
    pouco.idioma = "spanish,english,klingon";
    pouco.votos = 1;
    // Known languages are translated and "klingon" stays as it came, with "e" before the last one.
    // The \xEA is "ê" in Windows-1252, the encoding the phrases are returned in.
    EXPECT_EQ(frasesDosDetalhes(pouco, agora),
              (std::vector<std::string>{"Atlantis, espanhol, ingl\xEAs e klingon", "1 voto, nenhum clique"}));
    // Clears every field, so nothing from the station above leaks into the next phrases.
    pouco = {};
    pouco.bitrate = 64;
    pouco.cliques = 1;
    // Covers the other half of the plurals: zero becomes "nenhum voto" and one click stays
    // singular. A bitrate without a codec is still worth a phrase.
    EXPECT_EQ(frasesDosDetalhes(pouco, agora), (std::vector<std::string>{"64 kbit/s", "nenhum voto, 1 clique"}));
    // textos do diretório em Windows-1252, o que falta pela letra mais próxima
    pouco = {};
    // No country name is given here, so "Polônia" has to come from the code alone.
    pouco.codigoPais = "PL";
    pouco.estado = "Łódzkie";
    pouco.idioma = "polish";
    // Windows-1252 has "ó" but no "Ł", so only the first letter is replaced.
    EXPECT_EQ(frasesDosDetalhes(pouco, agora)[0], ansi("Polônia, Lódzkie, polonês"));
}

TEST(FrasesDosDetalhes, HoraDoDiretorio) {
    // One minute and 40 seconds after the epoch is 100, which holds only if the time is read as
    // UTC whatever the zone of the machine.
    EXPECT_EQ(horaDoDiretorio("1970-01-01 00:01:40"), 100);
    EXPECT_EQ(horaDoDiretorio("2024-05-01T10:20:30Z"), horaDoDiretorio("2024-05-01 10:20:30"));
    EXPECT_EQ(horaDoDiretorio("2024-05-02 00:00:00") - horaDoDiretorio("2024-05-01 00:00:00"), 86400);
    // Zero is the answer for anything that can't be read: month 13, a date without a time, a wrong
    // separator. The last one would be -1, and times before the epoch also give 0.
    for (const char* ruim : {"", "ontem", "2024-13-01 00:00:00", "2024-05-01", "2024-05-01X10:20:30", "1969-12-31 23:59:59"})
        EXPECT_EQ(horaDoDiretorio(ruim), 0) << ruim;
}

TEST_F(DiretorioComFiltros, VotoDizARespostaDoDiretorio) {
    // One digit short of a full uuid; each case adds the digit that selects the fake server's
    // answer.
    const std::string base = "a1b2c3d4-0000-4000-8000-00000000000";
    struct {
        char fim;
        bool votou;
        const char* resposta;
    } casos[] = {
        {'1', true, "Voto registrado no diretório de rádios."},
        {'2', false, "Você já votou nesta rádio nos últimos 10 minutos."},
        {'3', false, "O diretório de rádios não conhece esta rádio."},
        {'4', false, "O diretório de rádios recusou o voto: MySqlError { ERROR 1406 }"},
        {'5', true, "Voto registrado no diretório de rádios."},
        {'6', false, "O diretório de rádios não respondeu como esperado. Tente de novo mais tarde."},
        {'8', false, "O diretório de rádios recusou o voto."},
        {'7', false, "Não foi possível votar: o diretório de rádios não respondeu."},
    };
    for (const auto& c : casos) {
        std::string uuid = base + c.fim, resposta;
        // The strings "true" and "false" must count like the booleans: ending 5 is a vote and
        // ending 4 a refusal, whose message is passed on to the user.
        EXPECT_EQ(votaNaEstacao(uuid, resposta), c.votou) << c.fim;
        EXPECT_EQ(resposta, ansi(c.resposta)) << c.fim;
        EXPECT_EQ(linhasDoPedido(primeiro_.pedidos().back()).at(0), "GET /json/vote/" + uuid + " HTTP/1.0");
    }
    // Even after the 404 of ending 7 and the broken answer of ending 6, the vote is not tried on
    // the second server.
    EXPECT_TRUE(segundo_.pedidos().empty());
    // um uuid que não é uuid não pede nada
    size_t pedidos = primeiro_.pedidos().size();
    std::string resposta;
    for (const char* uuid : {"", "../json/stations", "abc def", "abc?x=1", "abc/def"}) {
        EXPECT_FALSE(votaNaEstacao(uuid, resposta));
        EXPECT_EQ(resposta, ansi("Esta rádio não veio do diretório aberto."));
    }
    EXPECT_EQ(primeiro_.pedidos().size(), pedidos);
}

TEST(VotoSemDiretorio, NinguemRespondeDizQueNaoDeu) {
    std::string pasta = criaPastaTeste("voto");
    // Closes the connection without a byte of answer. As the only server in the list it leaves
    // nobody else to ask, and the sentence must be the same as for a 404.
    ServidorTeste calado([](ConexaoTeste& c) { c.fecha(); });
    std::ofstream(pasta + "/config/Ouvira/Ouvira.ini", std::ios::binary)
        << "[SINTONIZA]\r\nSERVIDORABERTO=" << calado.url("") << "\r\n";
    std::string resposta;
    EXPECT_FALSE(votaNaEstacao(uuidRoda, resposta));
    EXPECT_EQ(resposta, ansi("Não foi possível votar: o diretório de rádios não respondeu."));
}
