// redato: o visualizador de textos falante. "redato ARQUIVO" mostra o arquivo
// no console de 80 x 25 e o fala linha a linha; é também o que o script do
// aplicativo chama como "c:\ovbase\redato.exe /L ARQUIVO".
//
// Iniciado por EXECUTA, usa as escolhas do programa pai (as variáveis
// SINTONIZA_CONSOLE, SINTONIZA_AUDIO, SINTONIZA_RAIZ e SINTONIZA_REGISTRO)
// quando a opção correspondente não é dada. Com SINTONIZA_LEITOR (a chave
// LEITOR de [SINTONIZA]) o texto vai para aquele programa.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/editorDaFamilia.h"
#include "app/partida.h"
#include "app/visualizador.h"
#include "automation/mpris.h"
#include "console/OvCrt.h"
#include "console/braille.h"
#include "console/escritaFalada.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "platform/config/config.h"
#include "speech/ovfala.h"

extern char** environ;

namespace {

const char* const uso =
    "Uso: redato [opções] [/L] ARQUIVO\n"
    "Mostra o texto do ARQUIVO (Windows-1252 ou UTF-8) no console e o fala linha a linha.\n"
    "Esc sai; as teclas estão em \"man redato\" e no README.\n";

[[noreturn]] void falha(const std::string& erro) {
    std::fprintf(stderr, "redato: %s\n", erro.c_str());
    std::exit(2);
}

// Quais opções vieram na linha de comando (as outras vêm do programa pai).
struct OpcoesDadas {
    bool audio = false, raiz = false, registro = false;
};

OpcoesDadas opcoesDadas(int argc, char** argv) {
    OpcoesDadas d;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--" || a.rfind("--", 0) != 0) break;
        d.audio = d.audio || a.rfind("--audio=", 0) == 0;
        d.raiz = d.raiz || a.rfind("--raiz=", 0) == 0;
        d.registro = d.registro || a.rfind("--registro=", 0) == 0;
    }
    return d;
}

// Uma opção herdada passa pela mesma validação das opções da linha de comando.
bool opcaoHerdada(const char* variavel, const char* opcao, OpcoesExecucao& saida) {
    const char* v = std::getenv(variavel);
    if (!v || !*v) return false;
    std::string arg = std::string(opcao) + "=" + v;
    char nome[] = "redato";
    char* argv[] = {nome, arg.data(), nullptr};
    std::string erro;
    return leOpcoes(2, argv, saida, erro);
}

void herdaDoPai(int argc, char** argv, bool& acrescentaRegistro) {
    OpcoesExecucao& o = opcoes();
    OpcoesDadas dadas = opcoesDadas(argc, argv);
    OpcoesExecucao h;
    if (!o.consoleExplicito && opcaoHerdada("SINTONIZA_CONSOLE", "--console", h)) o.console = h.console;
    if (!dadas.audio && opcaoHerdada("SINTONIZA_AUDIO", "--audio", h)) o.audio = h.audio;
    if (!dadas.raiz && opcaoHerdada("SINTONIZA_RAIZ", "--raiz", h)) o.raiz = h.raiz;
    acrescentaRegistro = false;
    if (!dadas.registro && opcaoHerdada("SINTONIZA_REGISTRO", "--registro", h)) {
        o.registro = h.registro;
        acrescentaRegistro = true;  // o registro do pai continua
    }
}

// O arquivo: o último parâmetro que não é uma opção "/X" do editor da família.
// Vem em UTF-8 do hospedeiro; um caminho "C:\..." é traduzido. comoDado: o
// parâmetro como veio (ANSI), para as mensagens.
std::string arquivoPedido(int argc, char** argv, std::string& comoDado) {
    size_t n = opcoes().parametros.size();
    std::vector<std::string> argumentos;
    for (int i = argc - static_cast<int>(n); i < argc; ++i) {
        argumentos.push_back(ansi(argv[i]));
        const std::string& a = argumentos.back();
        if (!(a.size() == 2 && a[0] == '/' && std::isalpha(static_cast<unsigned char>(a[1])))) comoDado = a;
    }
    return arquivoDoEditor(argumentos);
}

// --- o leitor configurado ------------------------------------------------------------

pid_t leitorRodando = 0;

void repassaSinal(int s) {
    if (leitorRodando > 0) kill(leitorRodando, s);
}

// Mostra o texto com o programa de SINTONIZA_LEITOR, numa cópia em UTF-8 que
// é apagada quando ele termina. Falso quando o programa não pôde ser iniciado
// (o shell não o achou ou não pôde executá-lo).
bool mostraComLeitor(const std::string& comando, const std::vector<std::string>& linhas, int& codigo) {
    const char* tmp = std::getenv("TMPDIR");
    std::string modelo = std::string(tmp && *tmp ? tmp : "/tmp") + "/sintoniza-relatorio-XXXXXX.txt";
    int fd = mkstemps(modelo.data(), 4);
    if (fd < 0) return false;
    std::string texto;
    for (const auto& l : linhas) texto += ansiParaUtf8(l) + "\n";
    bool gravou = write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    close(fd);
    if (!gravou) {
        unlink(modelo.c_str());
        return false;
    }
    // o comando é do usuário (é o trabalho dele rodar); o arquivo vai como $1
    std::string linha = comando + " \"$1\"";
    char sh[] = "/bin/sh", c[] = "-c", nome[] = "leitor";
    char* argv[] = {sh, c, linha.data(), nome, modelo.data(), nullptr};
    struct sigaction repasse {}, antigos[3];
    repasse.sa_handler = repassaSinal;
    sigemptyset(&repasse.sa_mask);
    const int sinais[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) sigaction(sinais[i], &repasse, &antigos[i]);
    pid_t pid;
    int st = 0;
    bool iniciou = posix_spawn(&pid, sh, nullptr, nullptr, argv, environ) == 0;
    if (iniciou) {
        leitorRodando = pid;
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        leitorRodando = 0;
    }
    for (int i = 0; i < 3; ++i) sigaction(sinais[i], &antigos[i], nullptr);
    unlink(modelo.c_str());
    if (!iniciou) return false;
    codigo = WIFEXITED(st) ? WEXITSTATUS(st) : 1;
    // 126 e 127: o shell não achou ou não pôde executar o programa
    return codigo != 126 && codigo != 127;
}

// As opções valem em qualquer lugar ("redato ARQUIVO --audio=nulo"): vão
// para a frente dos argumentos, na ordem em que vieram; depois de "--" tudo é
// arquivo.
std::vector<char*> opcoesNaFrente(int argc, char** argv) {
    std::vector<char*> opcoes{argv[0]}, resto;
    bool soArquivos = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!soArquivos && a == "--") {
            soArquivos = true;
            continue;
        }
        if (!soArquivos && a.rfind("--", 0) == 0) opcoes.push_back(argv[i]);
        else resto.push_back(argv[i]);
    }
    static char separador[] = "--";
    opcoes.push_back(separador);
    opcoes.insert(opcoes.end(), resto.begin(), resto.end());
    opcoes.push_back(nullptr);
    return opcoes;
}

}  // namespace

int main(int argcOriginal, char** argvOriginal) {
    std::vector<char*> argumentos = opcoesNaFrente(argcOriginal, argvOriginal);
    int argc = static_cast<int>(argumentos.size()) - 1;
    char** argv = argumentos.data();
    leOpcoesOuSai(argc, argv, "redato", uso);
    bool acrescentaRegistro;
    herdaDoPai(argc, argv, acrescentaRegistro);
    OpcoesExecucao& o = opcoes();
    std::string comoDado;
    std::string arquivo = arquivoPedido(argc, argv, comoDado);
    if (arquivo.empty()) {
        std::fprintf(stderr, "redato: falta o nome do arquivo a mostrar\n\n%s", uso);
        return 2;
    }
    if (!defineRaiz(o.raiz)) falha("não foi possível usar a pasta do drive C: " + o.raiz);
    if (!o.registro.empty() && !abreRegistro(o.registro, acrescentaRegistro))
        falha("não foi possível abrir o registro " + o.registro);

    std::string aviso;
    const char* leitor = std::getenv("SINTONIZA_LEITOR");
    if (leitor && *leitor) {
        // só o leitor de fora precisa das linhas aqui; o visualizador lê o arquivo de novo
        std::vector<std::string> linhas;
        std::string motivo;
        if (leArquivoTexto(arquivo, linhas, motivo)) {
            int codigo = 0;
            if (mostraComLeitor(leitor, linhas, codigo)) {
                fechaRegistro();
                return codigo;
            }
            aviso = ansi("Não foi possível iniciar o leitor ") + ansi(leitor) + ansi("; o texto fica aqui.");
        }
    }

    escolheFrente(o.console);
    iniciaFala(0, leConfig(Config::dirRotix));
    // a rádio do relatório também nas teclas de mídia e nos controles do ambiente
    iniciaMpris();
    iniciaLinhaBraille();
    limpaTela();
    if (!aviso.empty()) escreveLinhaFala(aviso);
    terminaPrograma(mostraArquivo(arquivo, comoDado) ? 0 : 1);
}
