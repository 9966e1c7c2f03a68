// ovmsaa: o anel de eventos, o objeto atual e os seus campos, sobre a
// acessibilidade da plataforma (AT-SPI).
#include "automation/ovmsaa.h"

#include <cstdio>

#include "platform/automacao/acessivel.h"

namespace {

struct EventoMsaa {
    uint32_t evento = 0;
    ObjetoAcessivel objeto;
};

struct Estado {
    EventoMsaa anel[tamanhoAnelMsaa];
    int escrita = 0, leitura = 0;
    bool monitorando = false;
    ObjetoAcessivel atual;
    CamposMsaa campos;
    bool avisou = false;
};
Estado* estado = new Estado;  // vive até o fim: a escuta pode chamar na saída

void grava(uint32_t evento, const ObjetoAcessivel& objeto) {
    Estado& e = *estado;
    e.anel[e.escrita] = EventoMsaa{evento, objeto};
    e.escrita = (e.escrita + 1) % tamanhoAnelMsaa;
    // anel cheio: o evento mais antigo dá lugar ao novo (o leitor não é
    // ultrapassado, o que esvaziaria o anel de uma vez)
    if (e.escrita == e.leitura) {
        e.anel[e.leitura].objeto = ObjetoAcessivel();
        e.leitura = (e.leitura + 1) % tamanhoAnelMsaa;
    }
}

void aoEvento(uint32_t evento, const ObjetoAcessivel& objeto) {
    if (estado->monitorando) grava(evento, objeto);
}

// Uma vez só, na saída de erro, como a falta do dispositivo de som.
void avisaSemAcessibilidade() {
    if (estado->avisou) return;
    estado->avisou = true;
    std::fprintf(stderr, "Sem acessibilidade: %s; MSAA n\xC3\xA3o ver\xC3\xA1 nenhum objeto.\n",
                 motivoSemAcessibilidade().c_str());
}


// Os campos do objeto atual; falso sem objeto ou quando ele não existe mais.
bool leAtual() {
    Estado& e = *estado;
    e.campos = CamposMsaa{};
    PropriedadesAcessiveis p;
    if (!e.atual || !lePropriedades(e.atual, p)) return false;
    CamposMsaa& c = e.campos;
    c.esquerda = p.esquerda;
    c.topo = p.topo;
    c.largura = p.largura;
    c.altura = p.altura;
    c.nome = p.nome;
    c.papel = p.papel;
    if (p.papel == 0) return true;
    c.textoPapel = textoDoPapel(p.papel);
    if (p.indisponivel)
        c.estado = "indispon\xEDvel";
    else if (p.marcado)
        c.estado = "marcado";
    c.valor = p.valor;
    return true;
}

}  // namespace

bool monitoraEventos(bool ligado) {
    Estado& e = *estado;
    if (!ligado) {
        e.atual = ObjetoAcessivel();
        if (e.monitorando) escutaEventosAcessiveis(nullptr);
        e.monitorando = false;
        return true;
    }
    if (!escutaEventosAcessiveis(aoEvento)) {
        avisaSemAcessibilidade();
        return false;
    }
    e.monitorando = true;
    return true;
}

bool proximoEvento() {
    Estado& e = *estado;
    processaEventosAcessiveis();
    if (e.escrita == e.leitura) return false;
    EventoMsaa ev = std::move(e.anel[e.leitura]);
    e.anel[e.leitura] = EventoMsaa{};
    e.leitura = (e.leitura + 1) % tamanhoAnelMsaa;
    e.atual = ev.objeto;
    if (!leAtual()) {
        e.atual = ObjetoAcessivel();  // o programa fechou ou o objeto sumiu
        return false;
    }
    return true;
}

bool objetoNoPonto(int x, int y) {
    Estado& e = *estado;
    e.atual = ObjetoAcessivel();
    if (iniciaAcessibilidade())
        e.atual = objetoAcessivelNoPonto(x, y);
    else
        avisaSemAcessibilidade();
    leObjeto();
    return static_cast<bool>(e.atual);
}

void leObjeto() { leAtual(); }

const CamposMsaa& camposMsaa() { return estado->campos; }

void gravaEventoTeste(uint32_t evento) { grava(evento, ObjetoAcessivel()); }

int eventosNoAnel() {
    const Estado& e = *estado;
    return (e.escrita - e.leitura + tamanhoAnelMsaa) % tamanhoAnelMsaa;
}

void reiniciaMsaa() {
    monitoraEventos(false);
    Estado& e = *estado;
    for (auto& ev : e.anel) ev = EventoMsaa{};
    e.escrita = e.leitura = 0;
    e.campos = CamposMsaa{};
}
