/*
 * Checks how command lines are split by the Windows rules, how programs are launched with C: paths
 * translated, how a child's output is read through pipes, and how running processes are found. The
 * `Exec` fixture builds a throwaway C: root plus a directory at the front of PATH, filled with
 * shell scripts that write their working folder and arguments to the file named in SAIDA_TESTE.
 * Launch tests then compare that file with the expected text. Pipe tests take the child's pid from
 * `programaDoPipe` and reap it themselves with `waitpid`.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "automation/ovExec.h"
#include "automation/pipe.h"
#include "dialogo_teste.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"

namespace {

// --- divisão como no Windows ------------------------------------------------------

struct CasoDivide {
    std::string linha;
    std::vector<std::string> partes;
};

// Blanks alone give no argument, while an empty pair of quotes gives one empty argument. In a\\"b
// c" the two backslashes before the quote become one and the quote still opens a quoted stretch,
// so the result is the single argument a\b c. With one backslash, a\"b, the quote is literal. A
// doubled quote inside quotes yields one quote, and an unclosed quote runs to the end of the line.
const CasoDivide casosDivide[] = {
    {"", {}},
    {"   ", {}},
    {"a b  c ", {"a", "b", "c"}},
    {"\"a b\" c", {"a b", "c"}},
    {"\"\"", {""}},
    {"a\\b", {"a\\b"}},
    {"a\\\\\"b c\"", {"a\\b c"}},
    {"a\\\"b", {"a\"b"}},
    {"\"a\"\"b\"", {"a\"b"}},
    {"\"a b", {"a b"}},
    {"x\"y z\"w", {"xy zw"}},
    {"/L C:\\sintoniza\\temp\\relatorio.txt", {"/L", "C:\\sintoniza\\temp\\relatorio.txt"}},
};

class DivideCasos : public ::testing::TestWithParam<CasoDivide> {};

TEST_P(DivideCasos, ComoOWindows) { EXPECT_EQ(divideParametros(GetParam().linha), GetParam().partes); }

INSTANTIATE_TEST_SUITE_P(Parametros, DivideCasos, ::testing::ValuesIn(casosDivide));

TEST(Divide, LinhaComandoComProgramaEntreAspas) {
    std::vector<std::string> esperado{"C:\\Program Files\\x\\prog.exe", "-a", "b c", "d\\"};
    EXPECT_EQ(divideLinhaComando("  \"C:\\Program Files\\x\\prog.exe\" -a \"b c\" d\\"), esperado);
    // no nome do programa a barra invertida antes das aspas não escapa nada
    std::vector<std::string> esperado2{"C:\\dir\\", "x"};
    EXPECT_EQ(divideLinhaComando("\"C:\\dir\\\" x"), esperado2);
}

// --- programas de verdade -----------------------------------------------------------

std::string leTudo(const std::string& caminho) {
    // Binary mode keeps each CR and LF as written. A missing file reads as an empty string, which
    // `esperaArquivo` takes as "not there yet".
    std::ifstream f(caminho, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void escreve(const std::string& caminho, const std::string& texto, bool executavel = false) {
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // chmod and no write handle is left open when the script is executed, which Linux would
    // refuse.
    std::ofstream(caminho, std::ios::binary) << texto;
    if (executavel) chmod(caminho.c_str(), 0755);
}

// Configurações próprias deste processo (os testes rodam em paralelo).
std::string pastaConfigTeste() {
    std::string base = std::string(std::getenv("HOME")) + "/dialogo_config";  // a casa do teste, apagada no fim
    setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    std::string p = base + "/Ouvira";
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure is recorded
    // and the path is returned anyway.
    if (std::system(("mkdir -p '" + p + "'").c_str()) != 0) ADD_FAILURE() << p;
    return p;
}

// Espera um arquivo aparecer (um programa escondido o escreve ao terminar).
std::string esperaArquivo(const std::string& caminho) {
    // Up to 500 tries 10 ms apart, about five seconds. The closing newline is the sign that the
    // text is complete.
    for (int i = 0; i < 500; ++i) {
        std::string s = leTudo(caminho);
        if (!s.empty() && s.back() == '\n') return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A text that no case expects, so a timeout shows up as a readable mismatch.
    return "(nada)";
}

class Exec : public Dialogo {
protected:
    void SetUp() override {
        Dialogo::SetUp();
        base_ = ::testing::TempDir() + "dialogo_exec_" + std::to_string(getpid());
        std::string cmd = "rm -rf '" + base_ + "' && mkdir -p '" + base_ + "/c/bin' '" + base_ + "/c/com espaco' '" +
                          base_ + "/c/trabalho' '" + base_ + "/path'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_TRUE(defineRaiz(base_ + "/c"));
        // Read back from the library so that expected paths use the same spelling of the root as
        // the translated ones.
        raiz_ = raizC();
        saida_ = base_ + "/saida.txt";
        // Children inherit this variable. The script writes to a .tmp name and renames it at the
        // end, so a reader finds either no file or the whole one.
        setenv("SAIDA_TESTE", saida_.c_str(), 1);
        // eco: a pasta atual e cada argumento numa linha
        std::string eco = "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"$SAIDA_TESTE.tmp\"\n"
                          "mv \"$SAIDA_TESTE.tmp\" \"$SAIDA_TESTE\"\n";
        escreve(raiz_ + "/bin/eco.sh", eco, true);
        // The copy without extension is what the C:\BIN\ECO.EXE case must reach, ignoring case and
        // the .exe ending.
        escreve(raiz_ + "/bin/eco", eco, true);
        escreve(raiz_ + "/com espaco/eco.sh", eco, true);
        escreve(base_ + "/path/eco-teste", eco, true);
        // The same recording script takes the place of xdg-open, so opening a document or an
        // address leaves its argument in the output file instead of starting a desktop program.
        escreve(base_ + "/path/xdg-open", eco, true);
        escreve(raiz_ + "/documento.txt", "texto\n");
        // Copied into a string before the next line changes PATH, since a later setenv may
        // invalidate the pointer from getenv.
        caminhoOriginal_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        setenv("PATH", (base_ + "/path:" + caminhoOriginal_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", caminhoOriginal_.c_str(), 1);
        terminaPipe();
        std::system(("rm -rf '" + base_ + "'").c_str());
        Dialogo::TearDown();
    }

    std::string base_, raiz_, saida_, caminhoOriginal_;
};

struct CasoExecuta {
    const char* nome;
    std::string programa, pasta, parametros;
    std::string esperado;  // pwd e argumentos; "@" é a raiz de C:, "#" a pasta do teste
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the object.
[[maybe_unused]] void PrintTo(const CasoExecuta& c, std::ostream* os) { *os << c.nome; }

// In the first case /L stays as it is, while C:\sintoniza\temp\rel.txt is translated below the
// root even though the fixture creates no such file. Arguments written after the quoted program
// come before those in `parametros`. For a document, `parametros` is dropped and only the
// translated path is passed on.
const CasoExecuta casosExecuta[] = {
    {"EditorComOpcaoEArquivo", "C:\\bin\\eco.sh", "C:\\trabalho", "/L C:\\sintoniza\\temp\\rel.txt",
     "@/trabalho\n/L\n@/sintoniza/temp/rel.txt\n"},
    {"ProgramaEntreAspasLevaOResto", "\"C:\\com espaco\\eco.sh\" /L", "C:\\trabalho", "\"um dois\" tres",
     "@/trabalho\n/L\num dois\ntres\n"},
    {"NomeComExeAchaOExecutavelSemExtensao", "C:\\BIN\\ECO.EXE", "C:\\trabalho", "x", "@/trabalho\nx\n"},
    {"NomeSemPastaVemDoPath", "eco-teste", "C:\\trabalho", "", "@/trabalho\n"},
    {"DocumentoAbreComXdgOpen", "C:\\DOCUMENTO.TXT", "C:\\trabalho", "ignorado", "@/trabalho\n@/documento.txt\n"},
    {"EnderecoAbreComXdgOpen", "https://exemplo.com.br/a?b=1", "C:\\trabalho", "", "@/trabalho\nhttps://exemplo.com.br/a?b=1\n"},
};

class ExecutaCasos : public Exec, public ::testing::WithParamInterface<CasoExecuta> {};

TEST_P(ExecutaCasos, IniciaComArgumentosTraduzidos) {
    const CasoExecuta& c = GetParam();
    for (int modo : {0, 1}) {
        // Without this the second mode could pass on the file left by the first.
        std::remove(saida_.c_str());
        // As with the Windows launch calls, values above 32 mean success and lower ones are error
        // codes.
        EXPECT_GT(executaPrograma(c.programa, c.pasta, c.parametros, modo), 32) << modo;
        std::string esperado;
        // The root is known only at run time, so the static table carries "@" and it is replaced
        // here.
        for (char ch : c.esperado) esperado += ch == '@' ? raiz_ : std::string(1, ch);
        EXPECT_EQ(esperaArquivo(saida_), esperado) << modo;
    }
}

INSTANTIATE_TEST_SUITE_P(Programas, ExecutaCasos, ::testing::ValuesIn(casosExecuta),
                         [](const ::testing::TestParamInfo<CasoExecuta>& i) { return std::string(i.param.nome); });

TEST_F(Exec, ProgramaInexistenteDaArquivoNaoEncontrado) {
    EXPECT_EQ(executaPrograma("C:\\nao\\existe.exe", "", "", 1), 2);
    EXPECT_EQ(executaPrograma("programa-que-nao-existe-mesmo", "", "", 1), 2);
    EXPECT_EQ(executaPrograma("", "", "", 1), 2);
}

TEST_F(Exec, EsperaVoltaNoTerminalEsperaOProgramaMostradoTerminar) {
    // The setting goes to zero so that the script's 0.3 s run is what `esperaVolta` has to wait
    // for.
    escreve(pastaConfigTeste() + "/Ouvira.ini", "[OUVIRA]\nTEMPOESPERAPROGVOLTAR=0\n");
    escreve(raiz_ + "/bin/lento.sh", "#!/bin/sh\nsleep 0.3\necho fim > \"$SAIDA_TESTE\"\n", true);
    ASSERT_GT(executaPrograma("C:\\bin\\lento.sh", "", "", 1), 32);
    int pid = ultimoProgramaMostrado();
    ASSERT_GT(pid, 0);
    esperaVolta();
    // Read once, without polling: the text can be there only if `esperaVolta` really waited for
    // the script to end.
    EXPECT_EQ(leTudo(saida_), "fim\n");
    EXPECT_EQ(ultimoProgramaMostrado(), 0);
    std::remove((pastaConfigTeste() + "/Ouvira.ini").c_str());
}

// --- canos ---------------------------------------------------------------------------

struct CasoCano {
    const char* nome;
    std::string comando;
    std::string esperado;
};

[[maybe_unused]] void PrintTo(const CasoCano& c, std::ostream* os) { *os << c.nome; }

// LF becomes CRLF and an existing CRLF is not doubled. Non-empty standard output gets one extra
// break after it, and any result gets one more at the end. So "a" and "b" on two lines give a, b
// and two empty lines, errors alone give one empty line, and silence gives an empty string. The
// bytes C3 A7 (octal 303 247) come out as the single ANSI byte E7.
const CasoCano casosCano[] = {
    {"SoSaida", "/bin/sh -c \"echo a; echo b\"", "a\r\nb\r\n\r\n\r\n"},
    {"SoErros", "/bin/sh -c \"echo e >&2\"", "e\r\n\r\n"},
    {"SaidaEErros", "/bin/sh -c \"echo a; echo e >&2\"", "a\r\n\r\ne\r\n\r\n"},
    {"Nada", "/bin/sh -c true", ""},
    {"CortaNoByteZero", "/bin/sh -c \"printf 'a\\000b'\"", "a\r\n\r\n"},
    {"Utf8ViraAnsi", "/bin/sh -c \"printf 'a\\303\\247\\r\\n'\"", "a\xE7\r\n\r\n\r\n"},
    {"CaminhoWindowsNoArgumento", "/bin/sh -c \"ls -d \\\"$0\\\"\" C:\\bin", "@/bin\r\n\r\n\r\n"},
};

class CanoCasos : public Exec, public ::testing::WithParamInterface<CasoCano> {};

TEST_P(CanoCasos, LePipeJuntaSaidaEErros) {
    const CasoCano& c = GetParam();
    ASSERT_TRUE(iniciaComPipe(c.comando));
    int pid = programaDoPipe();
    ASSERT_GT(pid, 0);
    // Once the child has ended, its output is already complete, so a single read must return the
    // whole text.
    waitpid(pid, nullptr, 0);
    std::string esperado;
    for (char ch : c.esperado) esperado += ch == '@' ? raiz_ : std::string(1, ch);
    std::string lido;
    lePipe(lido);
    EXPECT_EQ(lido, esperado);
    lePipe(lido);
    EXPECT_EQ(lido, "");  // nada novo: vazio, sem esperar
}

INSTANTIATE_TEST_SUITE_P(Programas, CanoCasos, ::testing::ValuesIn(casosCano),
                         [](const ::testing::TestParamInfo<CasoCano>& i) { return std::string(i.param.nome); });

TEST_F(Exec, LePipeNaoEsperaProgramaQueAindaRoda) {
    ASSERT_TRUE(iniciaComPipe("/bin/sh -c \"echo um; sleep 30\""));
    int pid = programaDoPipe();
    std::string lido;
    // The child sleeps for 30 s but this loop gives up after about five, so the text has to arrive
    // while it is still running.
    for (int i = 0; i < 500 && lido.empty(); ++i) {
        lePipe(lido);  // volta logo mesmo com o programa rodando
        if (lido.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(lido, "um\r\n\r\n\r\n");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST_F(Exec, IniciaComPipeDeProgramaInexistenteFalha) {
    EXPECT_FALSE(iniciaComPipe("C:\\nao\\existe.exe /x"));
    EXPECT_FALSE(iniciaComPipe("   "));
    // Starts non-empty to prove that `lePipe` clears the string when there is nothing to read.
    std::string lido = "x";
    lePipe(lido);
    EXPECT_EQ(lido, "");
}

TEST_F(Exec, ExisteProgramaPeloNomeOuCaminho) {
    // The pid makes the name unique among parallel runs, and the modulo holds it to ten
    // characters, within the 15 that Linux keeps for a process name.
    std::string nome = "dorme" + std::to_string(getpid() % 100000);
    std::string exe = base_ + "/path/" + nome;
    ASSERT_EQ(std::system(("cp /bin/sleep '" + exe + "'").c_str()), 0);
    ASSERT_TRUE(iniciaComPipe(nome + " 30"));
    int pid = programaDoPipe();
    // o processo pode levar um instante para trocar de imagem
    bool achou = false;
    for (int i = 0; i < 200 && !achou; ++i) {
        achou = existePrograma(maiusculas(nome));
        if (!achou) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(achou);
    EXPECT_TRUE(existePrograma(nome + ".exe"));
    EXPECT_TRUE(existePrograma("  " + maiusculas(exe) + " "));
    EXPECT_TRUE(existePrograma(caminhoWindows(exe)));
    // The whole name must match, not just its beginning; the next check shows that a given folder
    // must match too.
    EXPECT_FALSE(existePrograma(nome + "x"));
    EXPECT_FALSE(existePrograma(base_ + "/" + nome));
    kill(pid, SIGKILL);
    // Reaping comes before the last check because a killed child stays in the process table as a
    // zombie until it is waited for.
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(existePrograma(nome));
}

}  // namespace

TEST(TempoEsperaVolta, LimitadoDeZeroAMil) {
    struct {
        const char* valor;
        // 5000 is cut to 1000, but -5 also gives 1000, not 0, just like text that is no number or
        // a missing file. Blanks around the number are ignored. The same file is rewritten for
        // each case, so the value has to be read afresh on every call.
        int ms;
    } casos[] = {{"5000", 1000}, {"200", 200}, {"0", 0}, {nullptr, 1000}, {"abc", 1000}, {"-5", 1000}, {" 300 ", 300}};
    std::string ini = pastaConfigTeste() + "/Ouvira.ini";
    for (const auto& c : casos) {
        if (c.valor) escreve(ini, std::string("[OUVIRA]\nTEMPOESPERAPROGVOLTAR=") + c.valor + "\n");
        else std::remove(ini.c_str());
        EXPECT_EQ(tempoEsperaVolta(), c.ms) << (c.valor ? c.valor : "(ausente)");
    }
    std::remove(ini.c_str());
}
