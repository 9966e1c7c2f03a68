// As teclas do redato que o README promete, cada uma conferida pelo que o
// redato de verdade diz (frente texto, teclas pela entrada padrão), e as
// saídas: Alt+F4 e a caixa de fechar da janela (sob um Xvfb próprio).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/frentes/apoio.h"
#include "tests/redato/processo.h"

namespace {

using Falas = std::vector<std::string>;
namespace t = tecla;

const std::string primeira = "Sintoniza - dados encontrados na pesquisa por rock nacional";
const std::string alternativa = "http://127.0.0.1:{PORTA}/play/alternativa";
const std::string ctrlF4 = "\x1b[1;5S", altF4 = "\x1b[1;3S", altDireita = "\x1b[1;3C", f8 = "\x1b[19~",
                  ctrlF8 = "\x1b[19;5~", ctrlF11 = "\x1b[23;5~", f12 = "\x1b[24~", ctrlAltF9 = "\x1b[20;7~",
                  altShiftF9 = "\x1b[20;4~";

const std::vector<std::string> semPai = {"SINTONIZA_CONSOLE=", "SINTONIZA_AUDIO=", "SINTONIZA_RAIZ=",
                                         "SINTONIZA_REGISTRO=", "SINTONIZA_LEITOR=", "DISPLAY=", "WAYLAND_DISPLAY="};

class RedatoTeclas : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        pasta = pastaTemporaria() + "/teclas-" + std::to_string(++n);
        raiz = pasta + "/c";
        registro = pasta + "/registro.txt";
        relatorio = pasta + "/radios.info";
        std::filesystem::create_directories(raiz);
        std::filesystem::copy_file(RELATORIO, relatorio);
    }
    std::vector<std::string> argumentos(const std::string& console = "texto") {
        return {REDATO, "--console=" + console, "--audio=nulo", "--raiz=" + raiz, "--registro=" + registro, relatorio};
    }
    std::unique_ptr<ProgramaTexto> abre(std::vector<std::string> ambiente = semPai) {
        auto p = std::make_unique<ProgramaTexto>(argumentos(), ambiente, registro, pasta + "/saida.txt");
        EXPECT_TRUE(p->esperaRegistro("fala: ", 1)) << leArquivo(registro);
        return p;
    }
    std::string pasta, raiz, registro, relatorio;
};

// A hora e a data como a voz gravada as diz, nos sons (os números vão em
// linhas "palavra:"), para o instante dado.
Falas somDaHora(const std::tm& h) {
    Falas f = {h.tm_hour < 2 ? "_hora" : "_horas"};
    if (h.tm_min != 0) f.push_back(h.tm_min < 2 ? "_minuto" : "_minutos");
    return f;
}
Falas somDaData(const std::tm& h) {
    static const char* const dias[] = {"_Domingo", "_Segunda", "_Terca", "_Quarta", "_Quinta", "_Sexta", "_Sabado"};
    // os sons dos meses têm os 7 primeiros caracteres do nome
    static const char* const meses[] = {"_Janeiro", "_Feverei", "_Marco",   "_Abril",   "_Maio",    "_Junho",
                                        "_Julho",   "_Agosto",  "_Setembr", "_Outubro", "_Novembr", "_Dezembr"};
    Falas f = {dias[h.tm_wday]};
    if (h.tm_mday == 1) f.push_back("_primeir");
    f.insert(f.end(), {"_de", meses[h.tm_mon], "_de"});
    if (h.tm_year + 1900 > 2000) f.push_back("_e");
    return f;
}
std::tm agoraLocal() {
    std::time_t s = std::time(nullptr);
    std::tm h{};
    localtime_r(&s, &h);
    return h;
}

struct CasoTecla {
    const char* nome;
    std::vector<std::string> teclas;  // o que se digita, uma tecla por vez
    std::string prefixo;              // as linhas do registro conferidas ("fala: ", "som: "...)
    std::function<Falas()> esperado;  // o que elas dizem, desde antes da primeira tecla
};

[[maybe_unused]] void PrintTo(const CasoTecla& c, std::ostream* os) { *os << c.nome; }

Falas fixo(Falas f) { return f; }

const CasoTecla casos[] = {
    {"CtrlTLeAteOFim", {t::ctrlFim, t::acima, t::acima, t::acima, t::ctrl('t')}, "fala: ", [] {
         return fixo({"42% resolvido", "Streamings encontrados: 3, num total de 7", "---", alternativa, alternativa,
                      "---", "Streamings encontrados: 3, num total de 7", "42% resolvido"});
     }},
    {"CtrlLDizOndeEsta", {t::abaixo, t::abaixo, t::ctrl('l')}, "fala: ",
     [] { return fixo({"em branco", "Modelo do documento:", "linha 3 de 54, coluna 1"}); }},
    // na letra S do começo: o nome fonético, pelo som da letra 83
    {"AltDireitaDizONomeFonetico", {altDireita}, "som: ", [] { return fixo({"_FON83"}); }},
    // Ctrl+C copia a linha atual; colada na pergunta da busca, acha a própria linha
    {"CtrlCCopiaALinha",
     {t::abaixo, t::abaixo, t::ctrl('c'), t::ctrlInicio, t::ctrl('f'), t::ctrl('v'), t::enter, t::ctrl('l')}, "fala: ",
     [] {
         return fixo({"em branco", "Modelo do documento:", primeira, "Procurar", "Modelo do documento:",
                      "linha 3 de 54, coluna 1"});
     }},
    {"CtrlF4EUmDigitoMudaAVelocidade", {ctrlF4, "4"}, "voz: ", [] { return fixo({"velocidade 4"}); }},
    {"F8DizAHora", {f8}, "som: ", [] { return somDaHora(agoraLocal()); }},
    {"CtrlF8DizAData", {ctrlF8}, "som: ", [] { return somDaData(agoraLocal()); }},
    // a revisão de tela começa no cursor (a linha 1 da tela) e Esc volta ao texto
    {"CtrlAltF9RevisaATela", {ctrlAltF9, t::ctrl('k'), t::esc, t::ctrl('k')}, "fala: ",
     [] { return fixo({"1 1", "linha 1 de 54, coluna 1"}); }},
    {"AltShiftF9RevisaATela", {altShiftF9, t::ctrl('k'), t::esc, t::ctrl('k')}, "fala: ",
     [] { return fixo({"1 1", "linha 1 de 54, coluna 1"}); }},
};

class RedatoTeclaCasos : public RedatoTeclas, public ::testing::WithParamInterface<CasoTecla> {};

TEST_P(RedatoTeclaCasos, DizOQueOReadmePromete) {
    const CasoTecla& c = GetParam();
    auto p = abre();
    // a hora e a data podem virar no meio: vale o esperado de antes ou de depois
    Falas antes = c.esperado();
    p->marca();
    for (const auto& k : c.teclas) p->tecla(k);
    Falas visto = p->desdeAMarca(c.prefixo);
    if (visto != antes) {
        EXPECT_EQ(visto, c.esperado()) << leArquivo(registro);
    }
    p->tecla(t::esc);
    int st = p->termina();
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

INSTANTIATE_TEST_SUITE_P(Teclas, RedatoTeclaCasos, ::testing::ValuesIn(casos),
                         [](const ::testing::TestParamInfo<CasoTecla>& i) { return std::string(i.param.nome); });

// Ctrl+F11: a carga da bateria da máquina, ou o aviso de que não há bateria.
TEST_F(RedatoTeclas, CtrlF11DizABateria) {
    auto p = abre();
    p->marca();
    p->tecla(ctrlF11);
    Falas sons = p->desdeAMarca("som: "), falas = p->desdeAMarca("fala: ");
    bool semBateria = sons == Falas{"_SEMBAT"} && falas.empty();
    bool carga = falas.size() == 1 && !falas[0].empty() && falas[0].back() == '%';
    EXPECT_TRUE(semBateria || carga) << leArquivo(registro);
    p->tecla(t::esc);
    EXPECT_NE(p->termina(), -1);
}

// F12 abre o endereço da linha com o programa de endereços (xdg-open, aqui um
// que anota o que recebeu).
TEST_F(RedatoTeclas, F12AbreOEnderecoDaLinha) {
    std::string bin = pasta + "/bin", anotado = pasta + "/aberto.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> '" << anotado << "'\n";
    chmod((bin + "/xdg-open").c_str(), 0755);
    std::vector<std::string> ambiente = semPai;
    ambiente.push_back("PATH=" + bin + ":" + std::getenv("PATH"));
    auto p = abre(ambiente);
    for (const auto& k : {t::ctrlFim, t::acima, t::acima, t::acima}) p->tecla(k);
    p->tecla(f12);
    ASSERT_TRUE(aguarda([&] { return !leArquivo(anotado).empty(); })) << leArquivo(registro);
    EXPECT_EQ(leArquivo(anotado), alternativa + "\n");
    p->tecla(t::esc);
    EXPECT_NE(p->termina(), -1);
}

// Alt+F4 sai do redato sozinho, com a entrada ainda aberta.
TEST_F(RedatoTeclas, AltF4Sai) {
    auto p = abre();
    p->envia(altF4);
    int st = p->espera();
    ASSERT_NE(st, -1) << "o redato não saiu com Alt+F4\n" << leArquivo(registro);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

// A caixa de fechar da janela (WM_DELETE_WINDOW, como o gerenciador de
// janelas manda) sai do redato com o código 0.
TEST_F(RedatoTeclas, CaixaDeFecharDaJanelaSai) {
    ServidorX x;
    ASSERT_TRUE(x.inicia(1024, 768));
    std::vector<std::string> ambiente = semPai;
    ambiente.push_back("DISPLAY=" + x.display());
    Processo p = inicia(argumentos("janela"), ambiente);
    struct Mata {
        Processo& p;
        ~Mata() { mata(p); }  // também quando uma verificação falha
    } mataNoFim{p};
    unsigned long janela = 0;
    ASSERT_TRUE(aguarda([&] { return (janela = achaJanela(x.display(), "redato - radios.info")) != 0; }));
    ASSERT_TRUE(aguarda([&] { return leArquivo(registro).find("fala: " + primeira) != std::string::npos; }));
    ASSERT_TRUE(pedeFechar(x.display(), janela));
    ASSERT_TRUE(esperaFim(p, 10000)) << leArquivo(registro);
    ASSERT_TRUE(WIFEXITED(p.status));
    EXPECT_EQ(WEXITSTATUS(p.status), 0);
}

}  // namespace
