// radio: a rádio do programa. Uma mídia só, aberta no tocador com um ouvinte
// que guarda os avisos dela numa fila; tocar uma estação conta o clique dela
// no diretório aberto (o tocador não sabe de cliques).
#include "automation/radio.h"

#include <deque>

#include "net/diretorioAberto.h"

namespace {

constexpr size_t maximoAvisos = 64;

int idRadio = 0;
std::deque<AvisoMidia> avisos;
EstacaoRadio estacao;

void empilhaAviso(TipoAvisoMidia tipo, const std::string& texto) {
    if (avisos.size() >= maximoAvisos) avisos.pop_front();
    avisos.push_back({tipo, texto});
}

void aoAviso(int id, TipoAvisoMidia tipo, const std::string& texto) {
    if (id == idRadio) empilhaAviso(tipo, texto);
}

void limpa() {
    idRadio = 0;
    avisos.clear();
    estacao = {};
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
        if (erroDeLista) {
            empilhaAviso(TipoAvisoMidia::erro, erro);
            return true;
        }
        return false;
    }
    idRadio = id;
    tocaMidia(id);
    return true;
}

}  // namespace

bool tocaRadio(const std::string& endereco, std::string& erro) {
    if (!comeca(endereco, erro)) return false;
    contaCliqueAberto(endereco);
    return true;
}

void paraRadio() {
    if (idRadio) fechaMidia(idRadio);
    limpa();
}

bool tocaEstacao(const EstacaoRadio& e, std::string& erro) {
    if (!comeca(e.endereco, erro)) return false;
    // uma rádio dos favoritos ou dos recentes traz o uuid; a do relatório, o endereço
    if (e.uuid.empty()) contaCliqueAberto(e.endereco);
    else contaCliquePorUuid(e.uuid);
    estacao = e;
    return true;
}

const EstacaoRadio& estacaoTocando() { return estacao; }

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
