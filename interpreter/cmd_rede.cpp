// Comandos de rede do script: TRAZDAREDE e HTTP; INTERNET, CONECTA,
// ATIVASSL, SERVE, OBSERVA e IP sobre a tabela de canais; e os seis comandos
// de base64 e quoted-printable. A rede em si fica em net/; o que ela conta
// ao usuário passa pela conversa do interpretador (conversaRede).
#include <sys/stat.h>

#include <string_view>

#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "interpreter/canais.h"
#include "interpreter/conversaRede.h"
#include "interpreter/interno.h"
#include "net/avisosRede.h"
#include "net/mime.h"
#include "net/ovhttp.h"
#include "net/ovinet.h"
#include "net/ovssl.h"
#include "platform/caminhos/caminhos.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

// A rede (o download, as linhas das conexões, a camada TLS) fala com o
// usuário pela conversa do interpretador desde o começo do programa.
[[maybe_unused]] const bool conversaDada = (defineAvisosRede(&conversaRede()), true);

std::string hostAnterior;
uint16_t portaAnterior = 0;

constexpr std::string_view erroPorta = "Erro na porta TCP/IP";
constexpr std::string_view erroConexao = "Erro de conexao";

void reiniciaComandosRede() {
    hostAnterior.clear();
    portaAnterior = 0;
}

// O texto começa com a palavra dada (comparada em maiúsculas)?
bool comecaCom(const std::string& args, std::string_view palavra) {
    return args.size() >= palavra.size() && maiusculas(std::string_view(args).substr(0, palavra.size())) == palavra;
}

void tiraComeco(std::string& args, size_t n) { args = apara(std::string_view(args).substr(n)); }

// Porta TCP: um inteiro de 1 a 65535.
bool lePorta(const std::string& texto, uint16_t& porta) {
    int32_t n;
    if (!textoParaInteiro(texto, n) || n < 1 || n > 65535) return false;
    porta = static_cast<uint16_t>(n);
    return true;
}

// Fecha o que o canal guardava antes de receber outra conexão. Não é o
// FECHA do script: o pedido de TLS continua como estava.
void esvaziaCanal(Canal& c) {
    if (c.ehConexao || c.socket >= 0 || c.leitor) {
        bool ssl = modoSsl();
        fechaConexao(c);
        modoSsl() = ssl;
    } else if (c.arquivo) {
        std::fclose(c.arquivo);
    }
    c = Canal{};
}

void poeConexao(Canal& c, int32_t socket) {
    c.socket = socket;
    c.leitor = criaLeitor(socket);
    c.ehConexao = true;
    c.aberto = true;
}

// A camada TLS guarda uma conexão só: outra, com a primeira ainda aberta
// num canal, deixaria aquele canal lendo bytes cifrados.
bool tlsOcupado() {
    if (!sslAtivo()) return false;
    for (int i = 0; i < totalCanais; ++i) {
        const Canal& c = canal(i);
        if (c.aberto && c.ehConexao && c.socket == socketSsl()) return true;
    }
    return false;
}

int32_t conectaCanal(const std::string& host, uint16_t porta, bool ssl) {
    if (!ssl) return conectaTcp(host, porta);
    if (tlsOcupado()) return -1;
    return conectaSsl(host, porta);
}

// --- download ---------------------------------------------------------------------

bool cmdTrazDaRede(std::string& args) {
    std::string url, arquivo, clique, agente, cookie;
    Variavel resultado;
    if (!leOperando(args, url) || !leOperando(args, arquivo) || !leOperando(args, clique) ||
        !leOperando(args, agente) || !leOperando(args, cookie) || !leDestino(args, resultado))
        return false;
    if (clique != "0" && clique != "1") return false;
    bool completo;
    if (tlsOcupado() && maiusculas(std::string_view(url).substr(0, 5)) == "HTTPS") {
        // o download tomaria a conexão TLS de um canal aberto
        registra("http", "download TLS recusado: um canal tem a conex\xE3o TLS");
        completo = false;
    } else {
        completo = trazDaRede(url, arquivo, clique == "1", agente, cookie);
    }
    atribui(resultado, completo ? "0" : "1");
    return true;
}

// Lê o argumento como valor e como destino: só uma variável serve.
bool transformaVariavel(std::string& args, std::string (*f)(std::string_view)) {
    std::string valor, copia = args;
    Variavel v;
    if (!leOperando(copia, valor) || !leDestino(args, v)) return false;
    atribui(v, f(valor));
    return true;
}

bool cmdHttp(std::string& args) { return transformaVariavel(args, codificaUrl); }

// --- conexões ---------------------------------------------------------------------

bool cmdInternet(std::string& args) {
    std::string palavra = maiusculas(apara(args));
    if (palavra == "INICIA") iniciaRede();
    else if (palavra == "TERMINA") terminaRede();
    else return false;
    return true;
}

bool cmdConecta(std::string& args) {
    if (comecaCom(args, "SSL ")) {
        modoSsl() = true;
        tiraComeco(args, 4);
    }
    const bool quieto = tiraEComercial(args);
    auto falhou = [&](int32_t codigo, std::string_view mensagem) {
        if (quieto) {
            E.codigoStatus = codigo;
            return true;
        }
        escreveLinhaFala(mensagem);
        return false;
    };

    int n;
    std::string host, textoPorta;
    if (!leCanal(args, n) || args.empty() || !leOperando(args, host) || !leOperando(args, textoPorta))
        return falhou(1, erroConexao);
    hostAnterior = host;
    uint16_t porta;
    if (!lePorta(textoPorta, porta)) return falhou(2, erroPorta);
    portaAnterior = porta;

    Canal& c = canal(n);
    esvaziaCanal(c);
    int32_t s = conectaCanal(host, porta, modoSsl());
    if (s < 0) return falhou(1, erroConexao);
    poeConexao(c, s);
    if (quieto) E.codigoStatus = 0;
    return true;
}

// Abre uma conexão TLS nova com o host e a porta do último CONECTA; a
// conexão anterior do canal é fechada antes. CHECA dá 0 ou 1.
bool cmdAtivaSsl(std::string& args) {
    int n;
    if (!leCanal(args, n)) return false;
    Canal& c = canal(n);
    esvaziaCanal(c);
    int32_t s = tlsOcupado() ? -1 : conectaSsl(hostAnterior, portaAnterior);
    if (s >= 0) poeConexao(c, s);
    E.codigoStatus = s >= 0 ? 0 : 1;
    return true;
}

bool cmdServe(std::string& args) {
    int n;
    std::string textoPorta;
    if (!leCanal(args, n) || args.empty() || !leOperando(args, textoPorta)) {
        escreveLinhaFala(erroConexao);
        return false;
    }
    uint16_t porta;
    if (!lePorta(textoPorta, porta)) {
        escreveLinhaFala(erroPorta);
        return false;
    }
    Canal& c = canal(n);
    esvaziaCanal(c);
    int32_t escuta = escutaPorta(porta);
    int32_t s = aceitaConexao(escuta);  // a espera drena as mensagens da janela
    fechaSocket(escuta);
    if (s < 0) {
        escreveLinhaFala(erroConexao);
        return false;
    }
    poeConexao(c, s);
    return true;
}

bool cmdObserva(std::string& args) {
    bool teclado = comecaCom(args, "TECLADO ");
    int n = 0;
    if (teclado) tiraComeco(args, 8);
    else if (!leCanal(args, n)) return false;
    args = apara(args);
    Variavel v;
    if (!leDestino(args, v) || !args.empty()) return false;
    bool algo;
    if (teclado) {
        algo = teclaPronta();
    } else {
        Canal& c = canal(n);
        algo = c.aberto && c.ehConexao && leitorTemDados(c.leitor);
    }
    atribui(v, algo ? "1" : "0");
    return true;
}

bool cmdIp(std::string& args) {
    bool remoto;
    if (comecaCom(args, "LOCAL ")) {
        remoto = false;
        tiraComeco(args, 6);
    } else if (comecaCom(args, "REMOTO ")) {
        remoto = true;
        tiraComeco(args, 7);
    } else {
        return false;
    }
    int n;
    Variavel v;
    if (!leCanal(args, n) || !leDestino(args, v)) return false;
    const Canal& c = canal(n);
    if (c.socket < 0) return false;
    atribui(v, enderecoSocket(c.socket, remoto));
    return true;
}

// --- MIME -------------------------------------------------------------------------

bool cmdCodBase64(std::string& args) { return transformaVariavel(args, codificaBase64); }
bool cmdDecodBase64(std::string& args) { return transformaVariavel(args, decodificaBase64); }
bool cmdAdQuoted(std::string& args) { return transformaVariavel(args, codificaQuoted); }
bool cmdRemoveQuoted(std::string& args) { return transformaVariavel(args, decodificaQuoted); }

bool ehArquivo(const std::string& caminho) {
    struct stat st;
    return !caminho.empty() && stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool arquivoBase64(std::string& args, bool (*f)(const std::string&, const std::string&)) {
    std::string entrada, saida;
    if (!leOperando(args, entrada) || !leOperando(args, saida)) return false;
    std::string de = caminhoHost(entrada), para = caminhoHost(saida);
    if (!ehArquivo(de) || para.empty()) return false;
    return f(de, para);
}

bool cmdCodArqBase64(std::string& args) { return arquivoBase64(args, codificaArquivoBase64); }
bool cmdDecodArqBase64(std::string& args) { return arquivoBase64(args, decodificaArquivoBase64); }

}  // namespace

// Host e porta do último CONECTA que leu seus argumentos (ATIVASSL os usa).
const std::string& ultimoHost() { return hostAnterior; }
uint16_t ultimaPorta() { return portaAnterior; }

void registraComandosRede() {
    registraComando("TRAZDAREDE", cmdTrazDaRede);
    registraComando("HTTP", cmdHttp);
    registraComando("INTERNET", cmdInternet);
    registraComando("CONECTA", cmdConecta);
    registraComando("ATIVASSL", cmdAtivaSsl);
    registraComando("SERVE", cmdServe);
    registraComando("OBSERVA", cmdObserva);
    registraComando("IP", cmdIp);
    registraComando("CODBASE64", cmdCodBase64);
    registraComando("DECODBASE64", cmdDecodBase64);
    registraComando("CODARQBASE64", cmdCodArqBase64);
    registraComando("DECODARQBASE64", cmdDecodArqBase64);
    registraComando("ADQUOTED", cmdAdQuoted);
    registraComando("REMOVEQUOTED", cmdRemoveQuoted);
    registraReinicio(reiniciaComandosRede);
}

}  // namespace rx
