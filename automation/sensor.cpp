// sensor: varredura da matriz de chaves pela porta paralela.
#include "automation/sensor.h"

#include <array>
#include <string_view>

#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/texto/texto.h"
#include "platform/config/config.h"
#include "speech/ovfala.h"

namespace {

// These numbers only select which PortaParalela method is called in escreve and le; no I/O address
// is touched here.
constexpr int registroDados = 888, registroStatus = 889, registroControle = 890;

std::unique_ptr<PortaParalela> porta;  // aberta
FabricaPorta fabrica;
uint8_t leituraBase = 0;
// Index is 4 * line + column, kept from the last sweep until the next one or reiniciaSensor.
std::array<bool, 32> sensores{};

// Out32 e Inp32 do original, sobre os três registradores.
void escreve(int endereco, uint8_t v) {
    // Dereferences porta unchecked, so callers must make sure it is set first.
    if (endereco == registroDados) porta->escreveDados(v);
    else if (endereco == registroControle) porta->escreveControle(v);
}
uint8_t le(int endereco) { return endereco == registroStatus ? porta->leStatus() : 0xFF; }

}  // namespace

std::string dispositivoSensor() {
    std::string v = apara(leConfig(Config::portaParalela));
    // An empty setting is fine here: v[0] is then '\0', so it takes the caminhoHost branch.
    return v[0] == '/' ? ansiParaUtf8(v) : caminhoHost(v);
}

void iniciaSensor() {
    if (porta) return;
    std::string dispositivo = dispositivoSensor();
    std::unique_ptr<PortaParalela> p = fabrica ? fabrica(dispositivo) : criaPortaPpdev(dispositivo);
    std::string motivo;
    // The order matters: a null port or an empty device name stops before abre is called.
    if (!p || dispositivo.empty() || !p->abre(motivo)) {
        bip();
        std::string nome;
        if (!utf8ParaAnsi(dispositivo, nome) || nome.empty()) nome = apara(leConfig(Config::portaParalela));
        std::string texto;
        utf8ParaAnsi(" não disponível.", texto);
        escreveLinhaFala(nome + texto);
        return;
    }
    // Stored only after a successful open, so a non-null porta means open, and a failed attempt is
    // retried on the next call.
    porta = std::move(p);
    // O repouso é lido com todas as linhas inativas: uma chave que já estiver
    // fechada no início não entra na leitura de base.
    escreve(registroControle, 255);
    esperaMs(1);
    escreve(registroDados, 255);
    esperaMs(1);
    leituraBase = le(registroStatus);
}

bool sensorDisponivel() { return porta != nullptr; }

void leSensores() {
    if (!porta) return;
    for (int i = 0; i < 8; ++i) {
        escreve(registroControle, 255);
        esperaMs(1);
        // Pulls one data line low per pass: i = 2 gives 255 - 32 = 223, and its four status bits
        // fill indexes 8 to 11, keys 9 to 12.
        escreve(registroDados, static_cast<uint8_t>(255 - (128 >> i)));
        esperaMs(1);
        // XOR with the resting status leaves 1 only in bits that changed, whatever level each line
        // rests at.
        uint8_t s = le(registroStatus) ^ leituraBase;
        sensores[static_cast<size_t>(4 * i)] = (s & 0x80) != 0;
        sensores[static_cast<size_t>(4 * i + 1)] = (s & 0x40) != 0;
        sensores[static_cast<size_t>(4 * i + 2)] = (s & 0x20) != 0;
        sensores[static_cast<size_t>(4 * i + 3)] = (s & 0x10) != 0;
    }
}

int primeiroSensorFechado() {
    for (size_t i = 0; i < sensores.size(); ++i)
        if (sensores[i]) return static_cast<int>(i + 1);
    return 0;
}

void defineFabricaPorta(FabricaPorta f) { fabrica = std::move(f); }

void reiniciaSensor() {
    // With porta null again, the next iniciaSensor reopens the device and takes a new baseline.
    porta.reset();
    sensores.fill(false);
    leituraBase = 0;
}
