// A tabela de canais #0 a #9.
#include "interpreter/canais.h"

#include "interpreter/rxplus.h"
#include "net/ovinet.h"

namespace {
Canal canais[totalCanais];
bool pedidoSsl = false;
}  // namespace

// A number outside 0 to 9, such as -1 or 12, yields channel 0, so the index never leaves the
// table.
Canal& canal(int numero) { return canais[numero < 0 || numero >= totalCanais ? 0 : numero]; }

bool& modoSsl() { return pedidoSsl; }

bool escreveConexao(Canal& c, const std::string& texto, bool semFimLinha) {
    if (semFimLinha && texto.empty()) return c.socket >= 0;  // nada a enviar: foi
    return semFimLinha ? enviaTexto(c.socket, texto) : enviaLinha(c.socket, texto);
}

bool leConexao(Canal& c, std::string& linha) { return leLinha(c.leitor, linha, 30); }

void fechaConexao(Canal& c) {
    // Both fields are reset after release, so a second call does not free the same reader again.
    if (c.leitor) liberaLeitor(c.leitor);
    c.leitor = nullptr;
    fechaSocket(c.socket);
    c.socket = -1;
    pedidoSsl = false;
}

void reiniciaCanais() {
    for (auto& c : canais) {
        if (c.aberto && c.ehConexao) fechaConexao(c);
        else if (c.arquivo) std::fclose(c.arquivo);
        // Must follow the closing, since it discards the file pointer, along with the name and the
        // saved write error.
        c = Canal{};
    }
    pedidoSsl = false;
}
