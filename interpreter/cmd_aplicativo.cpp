// Comandos que o aplicativo de rádios usa para o que vem da Internet:
// LIMPA tira de um valor os caracteres de controle antes que ele chegue a um
// relatório ou a um nome de arquivo; RADIOS pesquisa o diretório aberto.
#include "interpreter/interno.h"
#include "net/diretorioAberto.h"
#include "platform/texto/texto.h"

namespace rx {

namespace {

// LIMPA var: cada caractere de código 0 a 31 ou 127 vira um branco, e os
// brancos das pontas caem.
bool cmdLimpa(std::string& args) {
    Variavel v;
    if (!leDestino(args, v) || !args.empty()) return false;
    std::string s = valorVariavel(v);
    for (char& c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    atribui(v, apara(s));
    return true;
}

bool tiraPalavra(std::string& args, std::string_view palavra) {
    if (args.size() < palavra.size() || maiusculas(std::string_view(args).substr(0, palavra.size())) != palavra)
        return false;
    args = apara(std::string_view(args).substr(palavra.size()));
    return true;
}

// RADIOS PESQUISA texto arquivo vtotal verro [vaviso]: a lista de rádios do
// diretório aberto no arquivo, seis linhas por rádio; vtotal recebe quantas e
// verro a mensagem de um erro (vazia quando deu certo; CHECA dá 1 então);
// vaviso, quando a pesquisa tinha filtros e não achou nada, o aviso que diz
// os filtros (vazio nos outros casos).
// RADIOS CLIQUE endereço: conta o clique da rádio tocada.
bool cmdRadios(std::string& args) {
    if (tiraPalavra(args, "PESQUISA")) {
        std::string texto, arquivo;
        Variavel vTotal, vErro, vAviso;
        if (!leOperando(args, texto) || !leOperando(args, arquivo) || !leDestino(args, vTotal) ||
            !leDestino(args, vErro))
            return false;
        bool comAviso = !args.empty();
        if (comAviso && (!leDestino(args, vAviso) || !args.empty())) return false;
        int total = 0;
        ErroDiretorio erro = pesquisaDiretorioAberto(texto, arquivo, total);
        atribui(vTotal, std::to_string(total));
        atribui(vErro, mensagemErroDiretorio(erro));
        if (comAviso)
            atribui(vAviso, erro == ErroDiretorio::nenhum && total == 0 ? avisoNadaEncontrado(texto) : std::string());
        E.codigoStatus = erro == ErroDiretorio::nenhum ? 0 : 1;
        return true;
    }
    if (tiraPalavra(args, "CLIQUE")) {
        std::string endereco;
        if (!leOperando(args, endereco) || !args.empty()) return false;
        contaCliqueAberto(endereco);
        return true;
    }
    return false;
}

}  // namespace

void registraComandosAplicativo() {
    registraComando("LIMPA", cmdLimpa);
    registraComando("RADIOS", cmdRadios);
}

}  // namespace rx
