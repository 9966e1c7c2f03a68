// EXECUTA de um programa mostrado, por scripts de verdade (rotix): o redato
// herda a frente, o drive C: e o registro do pai e o registro segue em ordem;
// a espera acaba quando o programa termina (também na janela, sob um Xvfb);
// o que não pôde ser mostrado é dito; nenhum filho fica zumbi.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/teclas/codigos.h"
#include "tests/frentes/apoio.h"
#include "tests/redato/processo.h"

namespace {

const std::vector<std::string> semPai = {"SINTONIZA_CONSOLE=", "SINTONIZA_AUDIO=", "SINTONIZA_RAIZ=",
                                         "SINTONIZA_REGISTRO=", "SINTONIZA_LEITOR=", "DISPLAY=", "WAYLAND_DISPLAY="};

class Executa : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        pasta = pastaTemporaria() + "/executa-" + std::to_string(++n);
        raiz = pasta + "/c";
        registro = pasta + "/registro.txt";
        executa({"mkdir", "-p", raiz + "/bin", pasta + "/config/Ouvira"});
        // sem a pausa depois da volta
        std::ofstream(pasta + "/config/Ouvira/Ouvira.ini") << "[OUVIRA]\r\nTEMPOESPERAPROGVOLTAR=0\r\n";
    }
    void escreve(const std::string& relativo, const std::string& texto, bool executavel = false) {
        std::string c = pasta + "/" + relativo;
        std::ofstream(c, std::ios::binary) << texto;
        if (executavel) chmod(c.c_str(), 0755);
    }
    std::vector<std::string> ambiente(std::vector<std::string> mais = {}) {
        std::vector<std::string> a = semPai;
        a.push_back("XDG_CONFIG_HOME=" + pasta + "/config");
        a.insert(a.end(), mais.begin(), mais.end());
        return a;
    }
    std::vector<std::string> rotix(const std::string& console) {
        return {ROTIX, "--console=" + console, "--audio=nulo", "--raiz=" + raiz, "--registro=" + registro,
                pasta + "/s.cmd"};
    }
    std::string pasta, raiz, registro;
};

size_t indice(const std::vector<std::string>& l, const std::string& linha) {
    return static_cast<size_t>(std::find(l.begin(), l.end(), linha) - l.begin());
}

TEST_F(Executa, RedatoHerdaOPaiEORegistroSegueEmOrdem) {
    escreve("c/rel.txt", "Primeira linha do relat\xF3rio\r\nsegunda\r\n");
    escreve("s.cmd", "escreve \"antes\"\r\n"
                     "executa \"" + std::string(REDATO) + " /L c:\\rel.txt\"\r\n"
                     "escreve \"depois\"\r\n");
    ProgramaTexto p(rotix("texto"), ambiente(), registro, "");
    ASSERT_TRUE(p.esperaRegistro("fala: Primeira", 1)) << leArquivo(registro);
    p.tecla(tecla::esc);
    int st = p.termina();
    ASSERT_TRUE(WIFEXITED(st)) << leArquivo(registro);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    std::vector<std::string> l = p.registro();
    size_t antes = indice(l, "escreve: antes"), titulo = indice(l, "titulo: redato - rel.txt"),
           fala = indice(l, "fala: Primeira linha do relatório"),
           esc = indice(l, "tecla: " + std::to_string(teclaControle::esc)), depois = indice(l, "escreve: depois");
    EXPECT_LT(antes, titulo) << leArquivo(registro);
    EXPECT_LT(titulo, fala);
    EXPECT_LT(fala, esc);
    EXPECT_LT(esc, depois);
    EXPECT_LT(depois, l.size());
}

struct CasoAviso {
    const char* nome;
    std::string script;
    std::string aviso;  // escrito e falado
};

[[maybe_unused]] void PrintTo(const CasoAviso& c, std::ostream* os) { *os << c.nome; }

class ExecutaAvisa : public Executa, public ::testing::WithParamInterface<CasoAviso> {};

TEST_P(ExecutaAvisa, NaoPassaCalado) {
    // um xdg-open que não acha programa para o documento
    escreve("c/bin/xdg-open", "#!/bin/sh\nexit 3\n", true);
    escreve("c/bin/cai.sh", "#!/bin/sh\nkill -SEGV $$\n", true);
    escreve("c/doc.txt", "x\n");
    escreve("s.cmd", GetParam().script + "\r\nespera ms 300\r\nescreve \"fim\"\r\n");
    std::string caminho = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ProgramaTexto p(rotix("texto"), ambiente({"PATH=" + raiz + "/bin:" + caminho}), registro, pasta + "/saida.txt");
    // enquanto o script pausa depois da volta, o filho já foi recolhido
    ASSERT_TRUE(p.esperaRegistro("fala: " + GetParam().aviso, 1)) << leArquivo(registro);
    EXPECT_EQ(zumbisDe(p.pid()), 0);
    p.termina();
    EXPECT_NE(leArquivo(pasta + "/saida.txt").find(GetParam().aviso), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ExecutaAvisa,
    ::testing::Values(CasoAviso{"DocumentoSemProgramaQueOAbra", "executa \"c:\\doc.txt\"", "Não foi possível abrir c:\\doc.txt."},
                      CasoAviso{"ProgramaQueCai", "executa \"c:\\bin\\cai.sh\"",
                                "O programa c:\\bin\\cai.sh terminou com erro."},
                      CasoAviso{"ProgramaQueNaoExiste", "executa \"c:\\nao\\existe.exe\"",
                                "Não foi possível iniciar c:\\nao\\existe.exe."}),
    [](const ::testing::TestParamInfo<CasoAviso>& i) { return std::string(i.param.nome); });

// Na janela: o programa mostrado toma o foco e o usuário não volta ao
// console; o fim do programa acaba a espera e o console pede para voltar à
// frente (_NET_ACTIVE_WINDOW, que o teste recebe no lugar do gerenciador).
TEST_F(Executa, NaJanelaAEsperaAcabaQuandoOProgramaMostradoTermina) {
    ServidorX x;
    ASSERT_TRUE(x.inicia(1024, 768));
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    Window raizX = DefaultRootWindow(d);
    XSelectInput(d, raizX, SubstructureNotifyMask);
    Atom ativa = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    escreve("c/bin/dorme.sh", "#!/bin/sh\nsleep 2\n", true);
    escreve("s.cmd", "executa \"c:\\bin\\dorme.sh\"\r\n"
                     "escreve \"voltou\"\r\n"
                     "espera 3\r\n");
    Processo p = inicia(rotix("janela"), ambiente({"DISPLAY=" + x.display()}));
    struct Mata {
        Processo& p;
        ~Mata() { mata(p); }  // também quando uma verificação falha
    } mataNoFim{p};
    unsigned long janela = 0;
    ASSERT_TRUE(aguarda([&] { return (janela = achaJanela(x.display(), "rotix - s.cmd")) != 0; }));
    ASSERT_TRUE(tiraFoco(x.display()));
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
    ASSERT_TRUE(aguarda([&] { return leArquivo(registro).find("escreve: voltou") != std::string::npos; }, 15000))
        << leArquivo(registro);
    EXPECT_EQ(zumbisDe(p.pid), 0);
    XSync(d, False);
    bool pediu = false;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        pediu = pediu || (e.type == ClientMessage && e.xclient.message_type == ativa && e.xclient.window == janela);
    }
    EXPECT_TRUE(pediu);
    ASSERT_TRUE(esperaFim(p, 15000));
    XCloseDisplay(d);
}

}  // namespace
