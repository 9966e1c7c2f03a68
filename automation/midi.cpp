// midi: o sintetizador do FluidSynth renderizado por uma linha própria para um
// fluxo contínuo da saída de áudio.
//
// A linha principal só muda o sintetizador (a API dele é segura entre linhas)
// e acorda a linha de renderização. Esta segue o relógio: mantém o som
// renderizado antecedenciaMs à frente do tempo, em pedaços de pedacoMs, e
// dorme quando o sintetizador fica calado (nenhuma voz e só o ruído do
// pontilhado).
#include "automation/midi.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "console/OvCrt.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/relogio/relogio.h"
#include "platform/saida/saida.h"
#include "platform/texto/texto.h"
#include "platform/config/config.h"

namespace {

constexpr int pedacoMs = 10;
constexpr int antecedenciaMs = 40;
constexpr int silencioParaDormirMs = 200;
constexpr int atrasoMaximoMs = 250;
// O FluidSynth pontilha a saída de 16 bits: o silêncio fica em poucas unidades.
constexpr int limiteSilencio = 4;  // atrasada mais que isso, a renderização pula adiante
// O ganho padrão do FluidSynth (0,2) deixa uma nota sozinha quase inaudível
// ao lado da fala; 0,4 ainda deixa folga para acordes.
constexpr double ganhoSintetizador = 0.4;

const std::vector<std::string> fontesSistema = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};
std::vector<std::string> fontesTeste;

bool rastreando = false;
std::vector<uint32_t> rastro;
bool rotinaFimInstalada = false;

// O FluidSynth escreveria seus avisos na saída de erro (no terminal, por
// cima da tela): as mensagens dele não chegam ao usuário.
void semRegistro(int, const char*, void*) {}

struct Sintetizador {
    fluid_settings_t* cfg = nullptr;
    fluid_synth_t* sint = nullptr;
    int fluxo = 0;
    FormatoAudio formato;
    std::thread linha;
    std::mutex trava;
    std::condition_variable sinal;
    bool parar = false;
    bool acordar = false;

    ~Sintetizador() {
        if (sint) delete_fluid_synth(sint);
        if (cfg) delete_fluid_settings(cfg);
    }
};
std::unique_ptr<Sintetizador> atual;

bool arquivoComum(const std::string& host) {
    struct stat st {};
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Uma fonte SoundFont (sf2 ou sf3) começa com "RIFF", o tamanho e "sfbk".
// Conferido antes do FluidSynth, cujo leitor de outros formatos (DLS)
// escreve na saída de erro quando o arquivo é outra coisa.
bool pareceSoundFont(const std::string& host) {
    std::FILE* f = abreSemEsperar(host, "rb");
    if (!f) return false;
    char c[12] = {};
    bool ok = std::fread(c, 1, 12, f) == 12 && std::memcmp(c, "RIFF", 4) == 0 && std::memcmp(c + 8, "sfbk", 4) == 0;
    std::fclose(f);
    return ok;
}

// O arquivo da fonte de sons (caminho do computador) ou a mensagem para o usuário.
bool achaFonte(std::string& host, std::string& erro) {
    std::string valor = apara(leConfig(Config::fonteMidi));
    if (!valor.empty()) {
        host = valor[0] == '/' ? ansiParaUtf8(valor) : caminhoHost(valor);
        if (!arquivoComum(host)) {
            erro = ansi("Fonte de sons MIDI não encontrada: ") + valor;
            return false;
        }
        if (!pareceSoundFont(host)) {
            erro = ansi("O arquivo não é uma fonte de sons MIDI: ") + valor;
            return false;
        }
        return true;
    }
    for (const std::string& c : fontesTeste.empty() ? fontesSistema : fontesTeste) {
        if (arquivoComum(c) && pareceSoundFont(c)) {
            host = c;
            return true;
        }
    }
    erro = ansi("Nenhuma fonte de sons MIDI instalada (instale o pacote timgm6mb-soundfont).");
    return false;
}

// Estéreo do sintetizador -> o formato do fluxo (mono: a média dos dois lados).
void converte(const std::vector<int16_t>& estereo, int quadros, int canais, std::vector<uint8_t>& saida) {
    saida.resize(static_cast<size_t>(quadros) * canais * 2);
    uint8_t* p = saida.data();
    for (int q = 0; q < quadros; ++q) {
        int l = estereo[2 * q], r = estereo[2 * q + 1];
        for (int c = 0; c < canais; ++c) {
            int v = canais == 1 ? (l + r) / 2 : (c % 2 == 0 ? l : r);
            auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
            *p++ = static_cast<uint8_t>(u);
            *p++ = static_cast<uint8_t>(u >> 8);
        }
    }
}

void renderiza(Sintetizador* s) {
    const int taxa = s->formato.taxa, canais = s->formato.canais;
    const int pedaco = std::max(1, taxa * pedacoMs / 1000);
    std::vector<int16_t> estereo(static_cast<size_t>(pedaco) * 2);
    std::vector<uint8_t> saida;
    std::unique_lock<std::mutex> g(s->trava);
    for (;;) {
        s->sinal.wait(g, [&] { return s->parar || s->acordar; });
        if (s->parar) return;
        s->acordar = false;
        int64_t inicio = relogioMs();
        int64_t feitos = 0;   // quadros renderizados desde inicio
        int64_t calado = 0;   // quadros seguidos de silêncio
        while (!s->parar) {
            g.unlock();
            int64_t alvo = (relogioMs() - inicio + antecedenciaMs) * taxa / 1000;
            if (alvo - feitos > static_cast<int64_t>(taxa) * atrasoMaximoMs / 1000)
                feitos = alvo - static_cast<int64_t>(taxa) * atrasoMaximoMs / 1000;
            while (feitos < alvo) {
                int n = static_cast<int>(std::min<int64_t>(pedaco, alvo - feitos));
                fluid_synth_write_s16(s->sint, n, estereo.data(), 0, 2, estereo.data(), 1, 2);
                bool mudo = std::all_of(estereo.begin(), estereo.begin() + 2 * n,
                                        [](int16_t v) { return v >= -limiteSilencio && v <= limiteSilencio; });
                calado = mudo ? calado + n : 0;
                converte(estereo, n, canais, saida);
                escreveFluxoAudio(s->fluxo, saida.data(), saida.size());
                feitos += n;
            }
            bool semVozes = fluid_synth_get_active_voice_count(s->sint) == 0;
            g.lock();
            if (s->acordar) {
                s->acordar = false;
                calado = 0;
            }
            if (semVozes && calado >= static_cast<int64_t>(taxa) * silencioParaDormirMs / 1000) break;
            s->sinal.wait_for(g, std::chrono::milliseconds(pedacoMs / 2), [&] { return s->parar; });
        }
    }
}

void acorda() {
    {
        std::lock_guard<std::mutex> g(atual->trava);
        atual->acordar = true;
    }
    atual->sinal.notify_one();
}

}  // namespace

bool abreMidi(std::string& erro) {
    if (atual) return true;
    static const bool registroCalado = [] {
        for (int n = 0; n < LAST_LOG_LEVEL; ++n) fluid_set_log_function(n, semRegistro, nullptr);
        return true;
    }();
    (void)registroCalado;
    std::string fonte;
    if (!achaFonte(fonte, erro)) return false;

    auto s = std::make_unique<Sintetizador>();
    s->formato = formatoFluxoAudio();
    if (s->formato.canais < 1) s->formato.canais = 1;
    s->cfg = new_fluid_settings();
    if (s->cfg) {
        fluid_settings_setnum(s->cfg, "synth.sample-rate", s->formato.taxa);
        fluid_settings_setnum(s->cfg, "synth.gain", ganhoSintetizador);
        s->sint = new_fluid_synth(s->cfg);
    }
    if (!s->sint || fluid_synth_sfload(s->sint, fonte.c_str(), 1) == FLUID_FAILED) {
        erro = ansi("Não foi possível carregar a fonte de sons MIDI: " + fonte);
        return false;
    }
    s->fluxo = abreFluxoAudio();
    s->linha = std::thread(renderiza, s.get());
    atual = std::move(s);
    if (!rotinaFimInstalada) {
        // a linha para antes de a saída de áudio fechar (as rotinas rodam na ordem inversa)
        aoTerminar(fechaMidi);
        rotinaFimInstalada = true;
    }
    mensagemMidi(255);  // reinício do sistema
    mensagemMidi(63);
    return true;
}

bool midiAberto() { return atual != nullptr; }

bool mensagemMidi(uint32_t m) {
    if (!atual) return false;
    if (rastreando) rastro.push_back(m);
    fluid_synth_t* s = atual->sint;
    int status = static_cast<int>(m & 0xFF), canal = status & 15;
    int d1 = static_cast<int>((m >> 8) & 0x7F), d2 = static_cast<int>((m >> 16) & 0x7F);
    bool ok = true;
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(s, canal, d1); break;
        case 0x90: fluid_synth_noteon(s, canal, d1, d2); break;  // velocidade 0 desliga
        case 0xA0: fluid_synth_key_pressure(s, canal, d1, d2); break;
        case 0xB0: fluid_synth_cc(s, canal, d1, d2); break;
        case 0xC0: ok = fluid_synth_program_change(s, canal, d1) == FLUID_OK; break;
        case 0xD0: fluid_synth_channel_pressure(s, canal, d1); break;
        case 0xE0: fluid_synth_pitch_bend(s, canal, d1 | d2 << 7); break;
        case 0xF0:
            if (status == 0xFF) fluid_synth_system_reset(s);
            break;
        default: break;  // um byte de dados sem status: nada
    }
    acorda();
    return ok;
}

void notaMidi(int canal, int nota, int velocidade) {
    mensagemMidi(static_cast<uint32_t>(0x90 + (canal & 15) + (nota & 0x7F) * 256 + (velocidade & 0x7F) * 65536));
}

bool programaMidi(int canal, int programa) {
    return mensagemMidi(static_cast<uint32_t>(0xC0 + (canal & 15) + (programa & 0x7F) * 256));
}

void fechaMidi() {
    if (!atual) return;
    {
        std::lock_guard<std::mutex> g(atual->trava);
        atual->parar = true;
    }
    atual->sinal.notify_one();
    // solta a linha se ela espera espaço no anel do fluxo
    if (atual->fluxo) fechaFluxoAudio(atual->fluxo);
    if (atual->linha.joinable()) atual->linha.join();
    atual.reset();
}

void reiniciaMidi() {
    fechaMidi();
    rastro.clear();
    rastreando = false;
    fontesTeste.clear();
}

void rastreiaMensagensMidi(bool ligado) {
    rastreando = ligado;
    rastro.clear();
}

std::vector<uint32_t> mensagensMidiRastreadas() {
    std::vector<uint32_t> r;
    r.swap(rastro);
    return r;
}

void defineFontesPadraoMidi(const std::vector<std::string>& caminhos) { fontesTeste = caminhos; }
