// mci: o interpretador das cadeias de comando MCI e o TOCA feito com elas. As
// palavras do comando viram operações do tocador de mídia; o apelido de cada
// mídia aberta aqui fica numa tabela nossa (a rádio do visualizador não tem
// apelido e o MCI não a vê).
#include "automation/mci.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "automation/midia.h"
#include "automation/midiaListas.h"
#include "automation/midiaTextos.h"
#include "console/OvCrt.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"

namespace {

// Turns MCI command strings into calls on the media player and answers in text. A command is split
// into words, its verb picks a handler, and the alias in the second word is looked up in a table
// that maps uppercase names to player ids. Success gives an empty string, or a value for open and
// status; failure gives a text that starts with "erro: ". The player may close media by itself, so
// the table is purged before lookups and counts. The blocking file player at the end is built from
// these same commands.
constexpr size_t maximoMidias = 16;         // mídias abertas pelo MCI
constexpr size_t tamanhoMaximoComando = 4096;
// Applied to error texts and to status replies, which may carry titles of any length.
constexpr size_t tamanhoMaximoResposta = 1023;

// The id is never 0 here: an open that returns 0 is refused before its entry is added, which lets
// 0 mean "not found" in lookups.
struct Apelido {
    std::string chave;  // em maiúsculas
    int id = 0;
};
// Na ordem em que foram abertas (um "play ARQUIVO" repetido pode repetir a chave: vale a primeira).
std::vector<Apelido> apelidos;

void limpaApelidos() { apelidos.clear(); }

// As mídias que o tocador fechou (fim de um "play ARQUIVO", close, reinício) saem da tabela.
void esqueceFechadas() {
    std::erase_if(apelidos, [](const Apelido& a) { return !existeMidia(a.id); });
}

// Expects the alias already in uppercase. The purge comes first, so an alias whose media has ended
// is free to be used again.
int achaPorAlias(const std::string& aliasMaiusculo) {
    esqueceFechadas();
    for (const Apelido& a : apelidos)
        if (a.chave == aliasMaiusculo) return a.id;
    return 0;
}

// Counts after the purge, so media that have already closed do not use up the limit of 16.
size_t midiasDoMci() {
    esqueceFechadas();
    return apelidos.size();
}

// Hooks the table's clearing to the player's restart before opening anything, so ids from before a
// restart do not linger.
int abre(const std::string& endereco, std::string& erro) {
    aoReiniciarMidia(limpaApelidos);
    return abreMidia(endereco, erro);
}

std::string respostaErro(const std::string& texto) {
    std::string r = ansi("erro: ") + texto;
    if (r.size() > tamanhoMaximoResposta) r.resize(tamanhoMaximoResposta);
    return r;
}

// Palavras do comando: brancos separam, aspas agrupam (e não ficam).
bool divide(const std::string& comando, std::vector<std::string>& palavras) {
    size_t i = 0;
    while (i < comando.size()) {
        unsigned char c = static_cast<unsigned char>(comando[i]);
        // The byte is compared as unsigned, otherwise accented ANSI letters would be negative and
        // count as blanks.
        if (c <= 32) {
            ++i;
            continue;
        }
        if (c == '"') {
            size_t f = comando.find('"', i + 1);
            if (f == std::string::npos) return false;
            // An empty pair of quotes still yields a word, an empty one.
            palavras.push_back(comando.substr(i + 1, f - i - 1));
            i = f + 1;
            continue;
        }
        // A quote also ends a bare word, so play"a b.mp3" gives two words: play and a b.mp3.
        size_t f = i;
        while (f < comando.size() && static_cast<unsigned char>(comando[f]) > 32 && comando[f] != '"') ++f;
        palavras.push_back(comando.substr(i, f - i));
        i = f;
    }
    return true;
}

// Accepts digits only, so no sign. Twelve digits at most keep the value far below the int64_t
// limit. On failure v may hold a partial number; use it only when the result is true.
bool numeroMci(const std::string& t, int64_t& v) {
    if (t.empty() || t.size() > 12) return false;
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

std::string textoModo(ModoMidia modo) {
    switch (modo) {
        case ModoMidia::tocando: return "playing";
        case ModoMidia::pausado: return "paused";
        default: return "stopped";
    }
}

// Espera o fim de uma mídia (play ... wait), ou uma tecla (que fica no buffer).
void esperaFim(int id) {
    for (;;) {
        EstadoMidia e;
        if (!estadoMidia(id, e) || e.modo != ModoMidia::tocando || teclaPronta()) return;
        esperaMs(50);
    }
}

// Checks everything it can before touching the player, then answers with the new id as text.
// Without an alias the device name itself becomes the alias.
std::string mciOpen(std::vector<std::string>& p) {
    if (p.size() < 2) return respostaErro(ansi("falta o nome do dispositivo"));
    std::string dispositivo = p[1], alias, tipo;
    for (size_t i = 2; i < p.size(); ++i) {
        std::string o = maiusculas(p[i]);
        // An ALIAS or TYPE with no word after it falls to the invalid parameter error below.
        if ((o == "ALIAS" || o == "TYPE") && i + 1 < p.size()) {
            (o == "ALIAS" ? alias : tipo) = p[++i];
        } else if (o != "SHAREABLE" && o != "WAIT" && o != "NOTIFY") {
            return respostaErro(ansi("parâmetro inválido: ") + p[i]);
        }
    }
    std::string t = maiusculas(tipo);
    if (maiusculas(dispositivo) == "NEW" || t == "SEQUENCER" || t == "CDAUDIO" || t == "VIDEODISC" ||
        t == "OVERLAY" || t == "SCANNER" || t == "VCR" || t == "DAT")
        return respostaErro(ansi("tipo de dispositivo não suportado: ") + (tipo.empty() ? dispositivo : tipo));
    if (alias.empty()) alias = dispositivo;
    std::string chave = maiusculas(alias);
    // ALL is reserved, since "close all" closes every entry.
    if (chave == "ALL") return respostaErro(ansi("apelido inválido: ") + alias);
    if (achaPorAlias(chave)) return respostaErro(ansi("o apelido já está em uso: ") + alias);
    if (midiasDoMci() >= maximoMidias) return respostaErro(ansi("mídias abertas demais"));
    std::string erro;
    int id = abre(dispositivo, erro);
    if (!id) return respostaErro(erro);
    apelidos.push_back({chave, id});
    // The entry is already in the table at this point; once the media is closed, the next purge
    // removes it.
    if (!preRolaMidia(id, erro)) {
        fechaMidia(id);
        return respostaErro(erro);
    }
    return std::to_string(id);
}

// A known alias is played with its options; otherwise the text after the verb is opened as a file.
// That text comes from the raw command, not the words, so play C:\My Music\a.mp3 works without
// quotes.
std::string mciPlay(const std::string& comando, std::vector<std::string>& p) {
    if (p.size() < 2) return respostaErro(ansi("falta o nome do dispositivo"));
    int id = achaPorAlias(maiusculas(p[1]));
    int64_t de = -1;
    bool espera = false;
    if (!id) {
        // abertura automática: o resto do comando é o arquivo; fecha no fim
        size_t verbo = comando.find_first_not_of(" \t");
        size_t depois = comando.find_first_of(" \t\"", verbo);
        std::string arquivo = depois == std::string::npos ? "" : apara(std::string_view(comando).substr(depois));
        if (arquivo.size() >= 2 && arquivo.front() == '"' && arquivo.back() == '"')
            arquivo = arquivo.substr(1, arquivo.size() - 2);
        if (midiasDoMci() >= maximoMidias) return respostaErro(ansi("mídias abertas demais"));
        std::string erro;
        id = abre(arquivo, erro);
        // uma palavra só, sem ponto nem pasta, que não é arquivo: um apelido que não existe
        if (!id && p.size() == 2 && arquivo == p[1] && arquivo.find_first_of(".\\/:") == std::string::npos &&
            erro == ansi(textosMidia::arquivoAusente))
            return respostaErro(ansi("apelido desconhecido: ") + p[1]);
        if (!id) return respostaErro(erro);
        // The file name serves as the alias, so "stop a.mp3" reaches this media while it is still
        // open.
        apelidos.push_back({maiusculas(arquivo), id});
        fechaMidiaNoFim(id);
    } else {
        for (size_t i = 2; i < p.size(); ++i) {
            std::string o = maiusculas(p[i]);
            // A FROM without a valid number ends in the error branch. If FROM is absent, de stays
            // -1, which no parsed number can equal.
            if (o == "FROM" && i + 1 < p.size() && numeroMci(p[i + 1], de)) ++i;
            else if (o == "WAIT") espera = true;
            else if (o != "NOTIFY") return respostaErro(ansi("parâmetro inválido: ") + p[i]);
        }
    }
    std::string erro;
    if (!rearmaMidia(id, erro)) return respostaErro(erro);
    if (!tocaMidia(id, de)) return respostaErro(ansi("esta mídia não permite busca"));
    if (espera) esperaFim(id);
    return "";
}

std::string mciStatus(int id, std::vector<std::string>& p) {
    if (p.size() < 3) return respostaErro(ansi("falta o item do status"));
    std::string item = maiusculas(p[2]);
    // Joins the remaining words with single spaces, so "time format" matches as one item.
    for (size_t i = 3; i < p.size(); ++i) item += " " + maiusculas(p[i]);
    EstadoMidia e;
    estadoMidia(id, e);
    if (item == "MODE") return textoModo(e.modo);
    if (item == "POSITION") return std::to_string(posicaoMidiaMs(id));
    if (item == "LENGTH") return std::to_string(duracaoMidiaMs(id));
    if (item == "READY") return e.montada ? "true" : "false";
    // Scales to 0-1000; adding 0.5 rounds, so a product of 332.9999 is reported as 333, not 332.
    if (item == "VOLUME") return std::to_string(static_cast<int>(e.volume * 1000 + 0.5));
    if (item == "TIME FORMAT") return "milliseconds";
    if (item == "TITLE" || item == ansi("TÍTULO") || item == "TITULO") return e.titulo;
    if (item == "STATION" || item == "EMISSORA" || item == "NAME" || item == "NOME") return e.emissora;
    if (item == "ERROR" || item == "ERRO") return e.erro;
    return respostaErro(ansi("item de status desconhecido: ") + item);
}

std::string mciSeek(int id, std::vector<std::string>& p) {
    if (p.size() != 4 || maiusculas(p[2]) != "TO") return respostaErro(ansi("use: seek apelido to posição"));
    std::string alvo = maiusculas(p[3]);
    int64_t ms = 0;
    if (alvo == "START") ms = 0;
    else if (alvo == "END") ms = -1;
    else if (!numeroMci(p[3], ms)) return respostaErro(ansi("posição inválida: ") + p[3]);
    if (!podeBuscarMidia(id)) return respostaErro(ansi("esta mídia não permite busca"));
    // Only END leaves ms negative, because numeroMci refuses signs; it becomes the media's length.
    if (ms < 0) ms = duracaoMidiaMs(id);
    buscaMidia(id, ms);
    return "";
}

std::string mciSetaudio(int id, std::vector<std::string>& p) {
    EstadoMidia e;
    // Starts from the current state, so changing the volume keeps the mute setting and ON or OFF
    // keeps the volume.
    estadoMidia(id, e);
    std::string o = p.size() >= 3 ? maiusculas(p[2]) : "";
    if (p.size() == 3 && (o == "ON" || o == "OFF")) {
        e.mudo = o == "OFF";
    } else if (o == "VOLUME" && (p.size() == 5 || p.size() == 4)) {
        // TO is optional: "setaudio x volume 500" has the number at index 3, "setaudio x volume to
        // 500" at index 4. Either gives 0.5.
        size_t i = 3;
        if (p.size() == 5) {
            if (maiusculas(p[3]) != "TO") return respostaErro(ansi("use: setaudio apelido volume to 0-1000"));
            i = 4;
        }
        int64_t v;
        if (!numeroMci(p[i], v) || v > 1000) return respostaErro(ansi("volume inválido (0 a 1000): ") + p[i]);
        e.volume = static_cast<double>(v) / 1000.0;
    } else {
        return respostaErro(ansi("use: setaudio apelido volume to 0-1000"));
    }
    volumeMidia(id, e.volume, e.mudo);
    return "";
}

}  // namespace

std::string enviaMci(const std::string& comando) {
    if (comando.size() > tamanhoMaximoComando) return respostaErro(ansi("comando longo demais"));
    std::vector<std::string> p;
    if (!divide(comando, p)) return respostaErro(ansi("aspas sem fim"));
    if (p.empty()) return respostaErro(ansi("comando vazio"));
    std::string verbo = maiusculas(p[0]);
    if (verbo != "STATUS") registra("mci", semSegredos(comando));  // as consultas de TOCA são muitas
    if (verbo == "OPEN") return mciOpen(p);
    if (verbo == "PLAY") return mciPlay(comando, p);
    if (verbo == "CLOSE" && p.size() == 2 && maiusculas(p[1]) == "ALL") {
        std::vector<int> ids;
        for (const Apelido& a : apelidos) ids.push_back(a.id);
        // The ids are copied and the table emptied before the first close, so the loop does not
        // depend on a table that closing could affect.
        apelidos.clear();
        for (int id : ids) fechaMidia(id);
        return "";
    }
    static const char* const conhecidos[] = {"PAUSE", "RESUME", "STOP", "CLOSE", "STATUS", "SEEK", "SETAUDIO", "SET"};
    // The verb is checked before the alias, so a mistyped verb is reported as such, not as an
    // unknown alias.
    if (std::find(std::begin(conhecidos), std::end(conhecidos), verbo) == std::end(conhecidos))
        return respostaErro(ansi("comando desconhecido: ") + p[0]);
    if (p.size() < 2) return respostaErro(ansi("falta o nome do dispositivo"));
    int id = achaPorAlias(maiusculas(p[1]));
    if (!id) return respostaErro(ansi("apelido desconhecido: ") + p[1]);
    if (verbo == "STATUS") {
        processaMensagens();  // o estado mais novo
        // Handling messages may have closed the media, so the id found earlier is not reused.
        id = achaPorAlias(maiusculas(p[1]));
        if (!id) return respostaErro(ansi("apelido desconhecido: ") + p[1]);
        std::string r = mciStatus(id, p);
        if (r.size() > tamanhoMaximoResposta) r.resize(tamanhoMaximoResposta);
        return r;
    }
    if (verbo == "SEEK") return mciSeek(id, p);
    if (verbo == "SETAUDIO") return mciSetaudio(id, p);
    if (verbo == "SET") {
        if (p.size() == 5 && maiusculas(p[2]) == "TIME" && maiusculas(p[3]) == "FORMAT" &&
            (maiusculas(p[4]) == "MILLISECONDS" || maiusculas(p[4]) == "MS"))
            return "";
        return respostaErro(ansi("só o formato de tempo em milissegundos é aceito"));
    }
    // The verbs left are CLOSE, STOP, PAUSE and RESUME; one trailing WAIT or NOTIFY is accepted
    // and has no effect.
    if (p.size() > 2 && !(p.size() == 3 && (maiusculas(p[2]) == "WAIT" || maiusculas(p[2]) == "NOTIFY")))
        return respostaErro(ansi("parâmetro inválido: ") + p[2]);
    if (verbo == "CLOSE") {
        fechaMidia(id);
        return "";
    }
    if (verbo == "STOP") {
        paraMidia(id);
        return "";
    }
    if (verbo == "PAUSE") {
        pausaMidia(id);
        return "";
    }
    // RESUME
    EstadoMidia e;
    // Resumes only from pause; stopped media stay stopped.
    if (estadoMidia(id, e) && e.modo == ModoMidia::pausado) tocaMidia(id);
    return "";
}

// Returns true whatever MCI answers. Without waiting, the path goes unquoted, since play takes the
// rest of the command as the file.
bool tocaArquivo(const std::string& arquivo, bool espera) {
    if (!espera) {
        enviaMci("play " + arquivo);
        return true;
    }
    enviaMci("open \"" + arquivo + "\" alias myfile");
    enviaMci("play myfile");
    for (;;) {
        esperaMs(100);
        // A failed open also ends the loop, because the status reply is then an error text and not
        // "playing".
        if (teclaPronta() || enviaMci("status myfile mode") != "playing") break;
    }
    while (teclaPronta()) leTecla();
    enviaMci("stop myfile");
    enviaMci("close myfile");
    return true;
}
