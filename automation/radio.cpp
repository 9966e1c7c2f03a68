// radio: a rádio do programa. Uma mídia só, aberta no tocador com um ouvinte
// que guarda os avisos dela numa fila; tocar uma estação conta o clique dela
// no diretório aberto (o tocador não sabe de cliques).
#include "automation/radio.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "automation/gravacao.h"
#include "net/diretorioAberto.h"
#include "platform/config/config.h"
#include "platform/relogio/relogio.h"

namespace {

constexpr size_t maximoAvisos = 64;

int idRadio = 0;
std::deque<AvisoMidia> avisos;
EstacaoRadio estacao;
bool pausada = false;
std::string titulo, emissora;
int64_t inicioMs = 0;
double volume = -1;  // lido do Ouvira.ini na primeira vez
std::vector<std::pair<int, void (*)()>> acompanhantes;
int ultimoAcompanhante = 0;

void avisaAcompanhantes() {
    auto copia = acompanhantes;
    for (auto& [n, f] : copia) f();
}

double volumeGuardado() {
    if (volume < 0) volume = std::clamp(leConfigNumero(Config::volumeRadio), 0, 100) / 100.0;
    return volume;
}

void empilhaAviso(TipoAvisoMidia tipo, const std::string& texto) {
    if (avisos.size() >= maximoAvisos) avisos.pop_front();
    avisos.push_back({tipo, texto});
}

void aoAviso(int id, TipoAvisoMidia tipo, const std::string& texto) {
    if (id != idRadio) return;
    empilhaAviso(tipo, texto);
    if (tipo == TipoAvisoMidia::titulo) titulo = texto;
    if (tipo == TipoAvisoMidia::emissora) emissora = texto;
    avisaAcompanhantes();
}

void limpa() {
    idRadio = 0;
    avisos.clear();
    estacao = {};
    pausada = false;
    titulo.clear();
    emissora.clear();
    inicioMs = 0;
}

// Começa a tocar; devolve falso quando nada começou (o erro de uma lista
// baixada que não deu em nada vira aviso, como os outros da conexão).
bool comeca(const std::string& endereco, std::string& erro) {
    if (idRadio) fechaMidia(idRadio);
    limpa();
    aoReiniciarMidia(limpa);
    bool erroDeLista = false;
    int id = abreMidia(endereco, erro, aoAviso, &erroDeLista);
    if (!id) {
        // o usuário desistiu da lista: nada começou e nada há para dizer
        if (erroDeLista && erro.empty()) return false;
        if (erroDeLista) {
            empilhaAviso(TipoAvisoMidia::erro, erro);
            return true;
        }
        return false;
    }
    idRadio = id;
    volumeMidia(id, volumeGuardado(), false);
    tocaMidia(id);
    inicioMs = relogioMs();
    return true;
}

}  // namespace

bool tocaRadio(const std::string& endereco, std::string& erro) {
    if (!comeca(endereco, erro)) return false;
    contaCliqueAberto(endereco);
    avisaAcompanhantes();
    return true;
}

void paraRadio() {
    bool havia = idRadio || !estacao.endereco.empty();
    if (idRadio) fechaMidia(idRadio);
    limpa();
    if (havia) avisaAcompanhantes();
}

bool tocaEstacao(const EstacaoRadio& e, std::string& erro) {
    if (!comeca(e.endereco, erro)) return false;
    // uma rádio dos favoritos ou dos recentes traz o uuid; a do relatório, o endereço
    if (e.uuid.empty()) contaCliqueAberto(e.endereco);
    else contaCliquePorUuid(e.uuid);
    estacao = e;
    avisaAcompanhantes();
    return true;
}

const EstacaoRadio& estacaoTocando() { return estacao; }

int midiaDaRadio() { return idRadio; }

EstadoRadio estadoRadio() {
    if (pausada) return EstadoRadio::pausada;
    return radioAtiva() ? EstadoRadio::tocando : EstadoRadio::parada;
}

bool pausaRadio() {
    if (!radioAtiva()) return false;
    paraMidia(idRadio);
    pausada = true;
    avisaAcompanhantes();
    return true;
}

bool retomaRadio() {
    if (!pausada || !idRadio) return false;
    pausada = false;
    tocaMidia(idRadio);
    avisaAcompanhantes();
    return true;
}

double volumeRadio() { return volumeGuardado(); }

void abaixaRadio(double fracao) {
    if (idRadio) volumeMidia(idRadio, volumeGuardado() * std::clamp(fracao, 0.0, 1.0), false);
}

void defineVolumeRadio(double v) {
    v = std::clamp(std::round(v * 100) / 100, 0.0, 1.0);
    if (v == volumeGuardado()) return;
    volume = v;
    if (idRadio) volumeMidia(idRadio, volume, false);
    std::string erro;
    gravaConfig(Config::volumeRadio, std::to_string(static_cast<int>(std::lround(volume * 100))), erro);
    avisaAcompanhantes();
}

const std::string& tituloRadio() { return titulo; }
const std::string& emissoraRadio() { return emissora; }

int64_t tempoTocandoMs() { return inicioMs && estadoRadio() != EstadoRadio::parada ? relogioMs() - inicioMs : 0; }

int acompanhaRadio(void (*aviso)()) {
    acompanhantes.emplace_back(++ultimoAcompanhante, aviso);
    return ultimoAcompanhante;
}

void deixaDeAcompanhar(int numero) {
    acompanhantes.erase(std::remove_if(acompanhantes.begin(), acompanhantes.end(),
                                       [numero](const auto& a) { return a.first == numero; }),
                        acompanhantes.end());
}

bool radioAtiva() {
    EstadoMidia e;
    return idRadio && estadoMidia(idRadio, e) && e.montada && e.modo == ModoMidia::tocando && e.erro.empty() &&
           !e.fim;
}

bool proximoAvisoMidia(AvisoMidia& aviso) {
    if (avisos.empty()) return false;
    aviso = std::move(avisos.front());
    avisos.pop_front();
    return true;
}
