// A camada falante: iniciaFala, fala, letras, sons, pausas e o abrir de endereços.
#include "speech/ovfala.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/wav.h"
#include "platform/caminhos/caminhos.h"
#include "platform/config/config.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/perfil/perfil.h"
#include "platform/processos/processos.h"
#include "platform/registro/registro.h"
#include "platform/saida/saida.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovlenum.h"
#include "speech/ovsapi.h"
#include "speech/ovwav.h"
#include "speech/saidaFala.h"
#include "speech/telaFala.h"
#include "speech/tons.h"
#include "tts/kitVoz.h"
#include "tts/ovRegras.h"
#include "tts/ovTradut.h"
#include "tts/saidaVoz.h"

namespace {

// --- estado do módulo -------------------------------------------------------------

// O tocador de verdade, com o registro dele calado: a camada registra cada som
// pelo nome ("letra: a", "som: _DEL", "som: bip") e cada texto ("fala: ...").
int tocaArquivoWav(const std::string& arquivo) {
    RegistroCalado calado;
    return tocaWav(arquivo);
}
int tocaImagemWav(const uint8_t* imagem, size_t n) {
    RegistroCalado calado;
    return tocaWavMemoria(imagem, n);
}
const TocadorFala tocadorWav = {tocaArquivoWav, tocaImagemWav, tocandoWav, paraWav};
// Never null: defineTocadorFala turns nullptr into the ovwav table, so callers use it without a
// check.
const TocadorFala* tocador = &tocadorWav;

// os sintetizadores de tts/ entregam o som e os avisos a esta camada
[[maybe_unused]] const bool saidaDada = (defineSaidaVoz(&saidaDaFala), true);

std::string pastaSonsAtual;
std::string pastaLetrasAtual;
// Selects the route in fala, and must still be true when paraFala is expected to stop the server.
bool sintetizadorAtivo = false;
int tipoSintetizador = 5;
bool esperaAntes = true;  // a última fala foi ao servidor e não foi esperada
// Raised by paraFala, even when it is reached from a wait inside falaGravada, so that the loop
// there ends after the current item.
bool cancela = false;
bool eco = true;
// Milliseconds for the speed in use, refilled by leParametrosVelocidade.
int pausaPonto = 0, pausaVirgula = 0, pausaDoisPontos = 0;
// Indexes padroes directly, so it has to stay within 0..5; iniciaFala lets only 1..5 through.
int velocidade = 3;
ConfigBaixaVisao baixaVisao;
std::string pastaEnergia = "/sys/class/power_supply";

// o som do clique é sorteado uma vez, no início do módulo
const std::vector<uint8_t> somClique = imagemClique();

// An empty folder stays empty, so a file name joined to it remains relative instead of gaining a
// leading backslash.
std::string comBarra(std::string s) {
    if (!s.empty() && s.back() != '\\') s += '\\';
    return s;
}

// Only a regular file counts; a folder of that name, or a path with no host equivalent, gives
// false.
bool existeHost(const std::string& ansi) {
    std::string h = caminhoHost(ansi);
    struct stat st;
    return !h.empty() && stat(h.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Os parâmetros da velocidade em uso; sem eles no Ouvira.ini valem os
// padrões da tabela, com que a voz do kit fala em todas as velocidades.
void leParametrosVelocidade() {
    const std::string d = std::to_string(velocidade);
    leConfig(Config::difones, d);  // o banco é sempre DIFONES2
    ajustaDifones(leConfigNumero(Config::corteFon, d), leConfigNumero(Config::sobraFon, d),
                  leConfigNumero(Config::interPal, d));
    defineModoCorte(leConfigSim(Config::cortaFala, d));
    defineModoRapido(leConfigSim(Config::rapidinho, d));
    pausaPonto = leConfigNumero(Config::pausaPonto, d);
    pausaVirgula = leConfigNumero(Config::pausaVirgula, d);
    pausaDoisPontos = leConfigNumero(Config::pausaDoisPontos, d);
}

// Cor da lupa: o padrão quando ausente, não número ou fora de 0..15.
int leCor(Config chave) {
    int32_t v;
    if (!textoParaInteiro(leConfig(chave), v) || v < 0 || v > 15) return numeroConfig(padraoConfig(chave));
    return v;
}

// Ends when the sound is over or a key is waiting, because falando stops the speech in that case
// and returns false.
void esperaEnquantoFala() {
    while (falando()) esperaMensagem(20);
}

// Bytes from 128 up count as letters because accented letters lie there in the ANSI code page,
// such as 0xE3 for ã.
bool letraOuAlta(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }

void tocaArquivo(const std::string& arquivoAnsi) { tocador->tocaArquivo(arquivoAnsi); }

// Pontuação: fala o sinal e faz a pausa.
void pontuacao(char sinal, char seguinte) {
    if (teclaPronta()) return;
    esperaEnquantoFala();
    falaLetra(static_cast<uint8_t>(sinal));
    switch (sinal) {
        case '(': case ')': case ':': case ';':
            pausaFala(pausaDoisPontos);
            break;
        case ',': case '-':
            // The pause needs a following blank, so the comma in "3,5" is spoken without one.
            // Brackets, colon and semicolon pause whatever follows.
            if (seguinte == ' ') pausaFala(pausaVirgula);
            break;
        case '.':
            if (seguinte == ' ') pausaFala(pausaPonto);
            break;
    }
}

void falaGravada(const std::string& original) {
    // The extra blank gives the last real character a successor: in "fim." the full stop sees ' '
    // after it and gets its pause. It also keeps t[i + 1] in range in the hyphen branch.
    std::string t = original + " ";
    // Cleared here so that a paraFala made before this call does not cancel the new text.
    cancela = false;
    size_t i = 0;
    char anterior = 0;
    int repeticoes = 0;
    auto resta = [&]() { return t.size() - i; };
    while (!cancela && i < t.size()) {
        if (teclaPronta()) {
            paraFala();
            break;
        }
        unsigned char c = static_cast<unsigned char>(t[i]);
        // A zero that starts a number is spoken alone, because the run below must begin with 1 to
        // 9: "007" plays "_zero" twice and then says 7 as a word.
        if (c == '0') {
            tocaSom("_zero");
            ++i;
            anterior = 0;
            continue;
        }
        // Hyphens are collected along with the digits, so a number such as "555-1234" stays in one
        // piece.
        if (c >= '1' && c <= '9') {
            size_t j = i;
            while (j < t.size() && ((t[j] >= '0' && t[j] <= '9') || t[j] == '-')) ++j;
            std::string run = t.substr(i, j - i);
            i = j;
            // Runs with a hyphen or with seven digits or more are spelled out. What reaches
            // std::stoi is therefore 999999 at most and cannot overflow.
            if (run.find('-') != std::string::npos || run.size() >= 7) soletra(run);
            else falaExtenso(numeroPorExtenso(std::stoi(run)), false);
            anterior = 0;
            continue;
        }
        // Words and the blanks between them form one run, so a whole phrase is transcribed
        // together rather than word by word.
        if (letraOuAlta(c) || c == ' ') {
            size_t j = i;
            while (j < t.size() && (letraOuAlta(static_cast<unsigned char>(t[j])) || t[j] == ' ')) ++j;
            std::string run = t.substr(i, j - i);
            i = j;
            std::string limpo = apara(run);
            if (maiusculas(limpo) == "WWW") {
                soletra(limpo);
            } else if (!limpo.empty()) {
                falaTranscricao(transcreve(run), false);
            }
            // palavra com hífen: as duas partes seguidas, sem pausa
            if (i + 1 < t.size() && t[i] == '-' && letraOuAlta(static_cast<unsigned char>(t[i + 1]))) ++i;
            anterior = 0;
            continue;
        }
        // outro caractere
        if (c == static_cast<unsigned char>(anterior)) {
            ++repeticoes;
        } else {
            anterior = static_cast<char>(c);
            repeticoes = 1;
        }
        // From the fifth equal sign in a row only a click is heard: "=====" speaks four signs and
        // clicks once. Turning c into a blank makes the branches below treat it as nothing to say.
        // Digits, letters and blanks reset the count, so "= = =" never builds up.
        if (repeticoes >= 5) {
            clique();
            c = ' ';
        }
        if (c == '-') {
            // A hyphen before a digit is spoken as minus: "-5" plays "_MENOS". Before a blank or
            // another hyphen it is treated as punctuation, and before anything else it is just
            // named. A hyphen that ends the text has fewer than three characters left, so it
            // counts as followed by a blank.
            char depois = resta() < 3 ? ' ' : t[i + 1];
            if (depois == ' ' || depois == '-') pontuacao('-', t[i + 1]);
            else if (depois >= '0' && depois <= '9') tocaSom("_MENOS");
            else falaLetra('-');
        } else if (t.compare(i, 3, "://") == 0) {
            soletra(":");
        } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';') {
            pontuacao(static_cast<char>(c), i + 1 < t.size() ? t[i + 1] : ' ');
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // nada
        } else if (!teclaPronta()) {
            falaLetra(c);
        }
        ++i;
    }
}

// --- abrir endereços e programas ---------------------------------------------------

// Divide os parâmetros em argumentos (brancos separam; aspas agrupam).
std::vector<std::string> divideArgumentos(const std::string& s) {
    std::vector<std::string> args;
    std::string atual;
    bool aspas = false, tem = false;
    for (char c : s) {
        if (c == '"') {
            aspas = !aspas;
            tem = true;
        } else if ((c == ' ' || c == '\t') && !aspas) {
            if (tem) args.push_back(atual);
            atual.clear();
            tem = false;
        } else {
            atual += c;
            tem = true;
        }
    }
    if (tem) args.push_back(atual);
    return args;
}

// ANSI -> argumento do hospedeiro: caminhos "X:\..." viram caminhos do hospedeiro.
std::string argumentoHost(const std::string& ansi) {
    if (pareceCaminhoWindows(ansi)) {
        std::string h = caminhoHost(ansi);
        if (!h.empty()) return h;
    }
    return ansiParaUtf8(ansi);
}

// O xdg-open passa o endereço ao programa do ambiente e termina logo: o código
// de saída dele diz se deu certo. Esperado no máximo isto (drenando a janela).
constexpr int esperaXdgOpenMs = 2000;

// Inicia um programa sem shell. Com confere, espera um pouco o fim dele e
// falso quando ele terminou com erro; sem, não espera. O fim é recolhido à parte.
bool iniciaPrograma(const std::string& exeHost, const std::vector<std::string>& argumentos,
                    const std::string& pastaHost, bool confere = false) {
    PedidoProcesso pedido;
    pedido.executavel = exeHost;
    pedido.argumentos = argumentos;
    pedido.pasta = pastaHost;
    // a entrada do programa não é a nossa (na frente texto as teclas vêm dela)
    pedido.entradas = EntradasProcesso::entradaNula;
    pid_t pid = iniciaProcesso(pedido);
    if (pid == 0) return false;
    for (int esperado = 0; confere && esperado < esperaXdgOpenMs; esperado += 50) {
        int st = 0;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            bool ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
            if (!ok) registra("abre", "o programa terminou com erro: " + exeHost);
            return ok;
        }
        if (r < 0) return true;
        esperaMs(50);
    }
    std::thread([pid] {
        int st;
        waitpid(pid, &st, 0);
    }).detach();
    return true;
}

bool pareceEnderecoDaWeb(const std::string& t) {
    return t.find("://") != std::string::npos || t.rfind("www.", 0) == 0;
}

// O "abrir" do sistema: um executável roda; um endereço ou um arquivo que
// existe vai para xdg-open. Falso quando nada pôde ser aberto.
bool abre(const std::string& programaAnsi, const std::string& parametrosAnsi, const std::string& pastaAnsi) {
    registra("abre", parametrosAnsi.empty() ? programaAnsi : programaAnsi + " " + parametrosAnsi);
    std::string pastaH = caminhoHost(pastaAnsi);
    std::string prog = argumentoHost(programaAnsi);
    if (prog.empty()) return false;
    // o executável pelo caminho dado, ou pelo PATH quando é só um nome
    std::string exe;
    if (prog.find('/') != std::string::npos) {
        if (ehExecutavel(prog)) exe = prog;
    } else {
        exe = procuraNoPath(prog);
    }
    std::vector<std::string> args;
    if (!exe.empty()) {
        for (const auto& a : divideArgumentos(parametrosAnsi)) args.push_back(argumentoHost(a));
        return iniciaPrograma(exe, args, pastaH);
    }
    // documento ou endereço: quem abre é o programa do ambiente de trabalho;
    // uma palavra que não é endereço nem arquivo não tem o que abrir
    struct stat st {};
    std::string arquivo = prog[0] == '/' ? prog : pastaH + "/" + prog;
    if (!pareceEnderecoDaWeb(prog) && stat(arquivo.c_str(), &st) != 0) {
        registra("abre", "nem endere\xE7o nem arquivo: " + programaAnsi);
        return false;
    }
    exe = procuraNoPath("xdg-open");
    return !exe.empty() && iniciaPrograma(exe, {prog}, pastaH, true);
}

}  // namespace

// --- início e fim ----------------------------------------------------------------------

void cabecalhoWav8Mono(uint8_t* p, uint32_t n) { escreveCabecalhoWav(p, 11025, 8, 1, n); }

void iniciaFala(int vel, const std::string& pastaSonsArg) {
    // o kit da voz no drive C: (primeira execução ou kit novo)
    instalaKitVoz();
    // 1. baixa visão: as cores e o fator vão para a lupa
    baixaVisao = ConfigBaixaVisao{};
    if (perfil.lupaLinha) {
        int32_t v;
        if (!textoParaInteiro(leConfig(Config::ampliacao), v) || v < 0 || v > 10) baixaVisao.ampliacao = 3;
        else baixaVisao.ampliacao = v;
        baixaVisao.corLetra = leCor(Config::corLetraLupa);
        baixaVisao.corFundo = leCor(Config::corFundoLupa);
        baixaVisao.corCursor = leCor(Config::corCursorLupa);
        telaDaFala().aplicaBaixaVisao(baixaVisao);
    }
    // 2. busca legada
    if (perfil.configLegado) defineBuscaLegada(leConfigSim(Config::legado));
    // 3. velocidade
    if (vel <= 0) vel = numeroConfig(leConfig(Config::velocidade));
    if (vel <= 0 || vel > 5) vel = numeroConfig(padraoConfig(Config::velocidade));
    velocidade = vel;
    registra("voz", "velocidade " + std::to_string(vel));
    // 4, 5. parâmetros e sintetizador de difones
    leParametrosVelocidade();
    int erro = iniciaDifones();
    if (erro != 0) {
        const TelaDaFala& t = telaDaFala();
        t.escreveLinha("Erro de inicializa\xE7\xE3o: " + std::to_string(erro));
        t.escreveLinha("Banco de dados de voz: " + nomeBancoDifones());
        terminaDifones();
        t.leLinha();
        // sem voz o programa não parte: uma falha de partida
        defineCodigoSaida(2);
        fechaPrograma();
    }
    // 6, 7. pastas
    pastaSonsAtual = comBarra(pastaSonsArg);
    // a construção anterior lê a chave direto do OUVIRA.INI do Windows
    pastaLetrasAtual = leConfig(Config::dirLetras);
    if (pastaLetrasAtual.empty()) pastaLetrasAtual = padraoConfig(Config::dirLetras);
    pastaLetrasAtual = comBarra(pastaLetrasAtual);
    // 8. de novo: iniciaDifones repôs os valores do sintetizador
    leParametrosVelocidade();
    // 9. servidor de fala
    sintetizadorAtivo = false;
    if (leConfigSim(Config::sapi)) {
        int voz = numeroConfig(leConfig(Config::vozServidor));
        int taxa = numeroConfig(leConfig(Config::velocidadeServidor));
        int tom = numeroConfig(leConfig(Config::tomServidor));
        int tipo = numeroConfig(leConfig(Config::tipoSapi));
        if (tipo != 4 && taxa > 10) taxa = 0;
        tipoSintetizador = tipo;
        sintetizadorAtivo = servidorInicia(voz, taxa, tom, "", tipo);
    }
}

// The flag is cleared after paraFala and servidorTermina, since paraFala reaches the server only
// while it is true. The first wait lets the last phrase finish unless a key is pressed.
void terminaFala() {
    esperaEnquantoFala();
    paraFala();
    if (sintetizadorAtivo) servidorTermina();
    sintetizadorAtivo = false;
    terminaDifones();
}

// --- falar --------------------------------------------------------------------------------

void fala(std::string_view texto) {
    if (!texto.empty()) registra("fala", texto);
    // Checked before each phrase. Once the server is lost, this same text and the following ones
    // go to falaGravada until iniciaFala runs again.
    if (sintetizadorAtivo && servidorPerdido()) {
        // o servidor caiu ou parou de responder: a voz gravada assume
        servidorTermina();
        sintetizadorAtivo = false;
        registra("voz", "de volta \xE0 voz gravada");
    }
    if (sintetizadorAtivo) {
        while (falando()) esperaMensagem(20);
        // A key that is waiting drops the new text altogether instead of queueing it.
        if (!teclaPronta()) {
            servidorFala(texto);
            // Nothing waits here for the server to finish; the flag makes the next esperaFala do
            // it, so a recorded sound does not start over the phrase.
            esperaAntes = true;
        }
        return;
    }
    falaGravada(std::string(texto));
}

// More than a query: with a key waiting it stops the speech and returns false, leaving the key in
// place for whoever reads it. The server is asked only when the player is silent.
bool falando() {
    if (teclaPronta()) {
        paraFala();
        return false;
    }
    if (tocador->tocando()) return true;
    return sintetizadorAtivo && servidorOcupado(false);
}

// Waits only if text went to the server since the last wait. Recorded sounds do not set the flag,
// so calls between them return at once.
void esperaFala() {
    if (!esperaAntes) return;
    while (falando()) esperaMensagem(20);
    esperaAntes = false;
}

// Stops both routes: the player directly, falaGravada through cancela, and the server if it is
// active. Type 3 is told to stop even when it does not report itself busy. The message is posted
// whether or not anything was playing.
void paraFala() {
    tocador->para();
    cancela = true;
    if (sintetizadorAtivo && (servidorOcupado(false) || tipoSintetizador == 3)) servidorPara();
    postaMensagem(msgAcordaFala, 0, 0);
}

void soletra(std::string_view texto) {
    for (unsigned char c : texto) {
        if (teclaPronta()) break;
        falaLetra(c);
    }
}

void falaLetra(uint8_t c) {
    registra("letra", std::string(1, static_cast<char>(c)));
    esperaFala();
    // These control codes are logged but have no sound. Codes 0 and 12 pass on to the file lookup.
    if ((c >= 1 && c <= 11) || (c >= 13 && c <= 31)) return;
    const std::string& pasta = pastaLetrasDifones().empty() ? pastaLetrasAtual : pastaLetrasDifones();
    // Recordings are named by character code, so 'a' is "_97.wav"; a code without a recording
    // plays "_unknown.wav".
    std::string nome = "_" + std::to_string(c);
    if (!existeHost(pasta + nome + ".wav")) nome = "_unknown";
    tocaArquivo(pasta + nome + ".wav");
}

// A leading underscore selects the letters folder and other names the calling program's folder.
// Unlike falaLetra, this does not look at pastaLetrasDifones.
void tocaSom(std::string_view nome) {
    esperaFala();
    std::string n(nome);
    registra("som", n);
    tocaArquivo((!n.empty() && n[0] == '_' ? pastaLetrasAtual : pastaSonsAtual) + n + ".wav");
}

// Has to use the same folder rule as tocaSom, or it would answer for a different file from the one
// played.
bool existeSom(std::string_view nome) {
    std::string n(nome);
    return existeHost((!n.empty() && n[0] == '_' ? pastaLetrasAtual : pastaSonsAtual) + n + ".wav");
}

void bip() {
    esperaFala();
    // Without this, a key already typed would make falando cut the beep off at once.
    descartaTeclas();
    registra("som", "bip");
    static const std::vector<uint8_t> somBip = imagemBip();
    tocador->tocaMemoria(somBip.data(), somBip.size());
    esperaEnquantoFala();
}

void clique() {
    esperaFala();
    bool corte = modoCorte();
    // The click plays with cut mode off; the earlier mode returns only after the wait, when the
    // click is over.
    defineModoCorte(false);
    registra("som", "clique");
    tocador->tocaMemoria(somClique.data(), somClique.size());
    esperaEnquantoFala();
    defineModoCorte(corte);
}

void pausaFala(int ms) {
    // sem dispositivo de som (nulo, arquivo) a pausa não custa tempo de relógio
    bool noRelogio = audioEmTempoReal();
    for (int i = 0; i < ms / 50; ++i)
        if (!teclaPronta() && noRelogio) esperaMs(50);
}

void tocaWavMemoriaEspera(const uint8_t* imagem, size_t tamanho) {
    esperaFala();
    tocador->tocaMemoria(imagem, tamanho);
    esperaEnquantoFala();
}

void tocaWavMemoriaEspera(const uint8_t* imagem) {
    // sem o tamanho: o da própria imagem (cabeçalho canônico de 44 bytes)
    uint32_t dados = imagem[40] | (imagem[41] << 8) | (imagem[42] << 16) | (uint32_t(imagem[43]) << 24);
    tocaWavMemoriaEspera(imagem, 44 + static_cast<size_t>(dados));
}

void falaDtmf(std::string_view texto) {
    registra("dtmf", texto);
    bool rapido = modoRapido();
    // The tones play with fast mode off; the caller's setting is restored at the end.
    defineModoRapido(false);
    const std::string& pasta = pastaLetrasDifones().empty() ? pastaLetrasAtual : pastaLetrasDifones();
    for (unsigned char c : texto) {
        c = maiuscula(c);
        if ((c >= '0' && c <= '9') || c == '#' || c == '*') {
            // An asterisk is not allowed in Windows file names, so its tone is stored as "dtmf_X".
            std::string nome = std::string("dtmf_") + static_cast<char>(c == '*' ? 'X' : c);
            tocaArquivo(pasta + nome + ".wav");
            esperaEnquantoFala();
            esperaMs(100);
        } else if (c == ',') {
            esperaMs(1000);
        }
    }
    defineModoRapido(rapido);
}

void falaBateria() {
    // como o estado de energia do sistema: bateria (percentual) e tomada
    int percentual = -1;
    int tomada = -1;  // -1 desconhecida, 0 fora, 1 ligada
    std::string estadoBateria;
    // A file that cannot be opened yields an empty string, which the tests below treat as unknown.
    auto le = [](const std::string& arq) {
        std::ifstream f(arq);
        std::string s;
        std::getline(f, s);
        return apara(s);
    };
    if (DIR* d = opendir(pastaEnergia.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::string base = pastaEnergia + "/" + e->d_name;
            std::string tipo = le(base + "/type");
            if (tipo == "Battery") {
                std::string cap = le(base + "/capacity");
                // The first battery that reports a capacity is used; later ones do not replace it.
                if (!cap.empty() && percentual < 0) {
                    percentual = numeroConfig(cap);
                    estadoBateria = le(base + "/status");
                }
            } else if (tipo == "Mains" || tipo == "USB") {
                std::string on = le(base + "/online");
                // One supply online is enough: 1 overrides an earlier 0, while 0 is stored only if
                // nothing is known yet.
                if (on == "1") tomada = 1;
                else if (on == "0" && tomada < 0) tomada = 0;
            }
        }
        closedir(d);
    }
    // With no reading from a supply, the battery status decides: "Discharging" means unplugged,
    // any other text plugged in. A battery at 80 that is discharging says "80%" and then plays
    // "_SEMENER".
    if (tomada < 0 && percentual >= 0 && !estadoBateria.empty())
        tomada = estadoBateria == "Discharging" ? 0 : 1;
    if (percentual < 0) tocaSom("_SEMBAT");
    else fala(std::to_string(percentual) + "%");
    if (tomada == 0) tocaSom("_SEMENER");
}

bool abreEndereco(std::string_view textoArg) {
    std::string texto(textoArg.substr(0, 255));
    std::string pasta = pastaAtual();
    std::string programa, parametros;
    if (texto.rfind("http://", 0) == 0 || texto.rfind("https://", 0) == 0 || texto.rfind("www.", 0) == 0) {
        programa = leConfig(Config::programaEndereco);
        parametros = texto;
        if (programa.empty()) {
            // sem programa configurado: o navegador do ambiente
            programa = texto.rfind("www.", 0) == 0 ? "http://" + texto : texto;
            parametros.clear();
        }
    } else {
        size_t ponto = texto.find('.');
        std::string ext = maiusculas(ponto == std::string::npos ? texto.substr(0, 3) : texto.substr(ponto + 1, 3));
        if (ext != "EXE" && ext != "COM") {
            programa = leConfig(Config::programaExtensao, ext);
            if (programa.empty()) programa = texto;
            else parametros = texto;
        } else {
            bool absoluto = (texto.size() >= 2 && texto[1] == ':') || (!texto.empty() && texto[0] == '\\');
            if (absoluto) programa = texto;
            else programa = pasta + (pasta.empty() || pasta.back() == '\\' ? "" : "\\") + texto;
        }
    }
    esperaEnquantoFala();
    bool aberto = abre(programa, parametros, pasta);
    if (!aberto) fala(ansi("Não foi possível abrir o endereço."));
    esperaEnquantoFala();
    return aberto;
}

// --- estado ---------------------------------------------------------------------------------

bool ecoDigitacao() { return eco; }
void defineEcoDigitacao(bool ligado) { eco = ligado; }
bool vozGravadaAtiva() { return !sintetizadorAtivo; }
const std::string& pastaSons() { return pastaSonsAtual; }
const std::string& pastaLetras() { return pastaLetrasAtual; }
int velocidadeFala() { return velocidade; }
const ConfigBaixaVisao& configBaixaVisao() { return baixaVisao; }

// The pointer is kept, not the table, so a replacement must outlive its use here.
void defineTocadorFala(const TocadorFala* t) { tocador = t ? t : &tocadorWav; }
void definePastaEnergia(const std::string& p) { pastaEnergia = p.empty() ? "/sys/class/power_supply" : p; }

// Resets only this module's variables and the diphones. An active server is not ended here;
// terminaFala does that.
void reiniciaFala() {
    if (difonesIniciados()) terminaDifones();
    tocador = &tocadorWav;
    pastaSonsAtual.clear();
    pastaLetrasAtual.clear();
    sintetizadorAtivo = false;
    tipoSintetizador = 5;
    esperaAntes = true;
    cancela = false;
    eco = true;
    pausaPonto = pausaVirgula = pausaDoisPontos = 0;
    velocidade = 3;
    baixaVisao = ConfigBaixaVisao{};
    pastaEnergia = "/sys/class/power_supply";
    defineBuscaLegada(true);
}
