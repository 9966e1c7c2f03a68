// avisosRede: guarda os avisos que quem chama a rede deu.
#include "net/avisosRede.h"

namespace {
const AvisosRede* avisosAtuais = nullptr;
}

const AvisosRede* defineAvisosRede(const AvisosRede* avisos) {
    const AvisosRede* anteriores = avisosAtuais;
    avisosAtuais = avisos;
    return anteriores;
}

const AvisosRede* avisosRede() { return avisosAtuais; }
