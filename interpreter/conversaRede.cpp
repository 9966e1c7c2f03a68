// conversaRede: a conversa com o usuário enquanto a rede trabalha para o
// script: escreve e fala as falhas, toca o clique, fala o progresso do
// download e atende Enter, Espaço e Esc (com a pergunta de parar).
#include "interpreter/conversaRede.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "net/avisosRede.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {

constexpr const char* textoPergunta = "Deseja parar o download?";
constexpr const char* textoInterrompido = "O download foi interrompido.";
constexpr const char* textoConectando = "Conectando.";
constexpr const char* textoAguardando = "Aguardando a resposta do servidor.";

// Número sem expoente para o que se fala: o formato geral, mas um valor que
// pediria expoente vai inteiro (ou 0 quando é minúsculo).
std::string formataFalado(double v) {
    std::string t = formataGeral3(v);
    if (t.find('E') == std::string::npos) return t;
    if (v < 1) return "0";
    char b[64];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

std::string comUnidade(int64_t total) {
    if (total >= 1073741824) return std::to_string(total / 1073741824) + "GB.";
    if (total >= 1048576) return std::to_string(total / 1048576) + "MB.";
    if (total >= 1024) return std::to_string(total / 1024) + "KB.";
    return std::to_string(total) + "Bytes.";
}

std::string gravados(double s) {
    if (s >= 1073741824) return formataFalado(s / 1073741824) + " GigaBytes gravados.";
    if (s >= 1048576) return formataFalado(s / 1048576) + " MegaBytes gravados.";
    if (s >= 1024) return formataFalado(s / 1024) + " KBytes gravados.";
    return formataFalado(s) + " Bytes gravados.";
}

// Enter: falado, não escrito. Antes do corpo, o que se espera; no corpo, o
// tamanho gravado, a porcentagem quando há tamanho anunciado e o arquivo.
void falaProgresso(const ProgressoDownload& p) {
    if (p.fase != FaseDownload::corpo) {
        fala(p.fase == FaseDownload::conexao ? textoConectando : textoAguardando);
        fala("");
        return;
    }
    if (p.semFim) {
        fala(std::to_string(p.gravado) + " bytes escritos em disco.");
    } else {
        fala("Recebidos: ");
        double pct = p.total > 0 ? static_cast<double>(p.gravado) / static_cast<double>(p.total) * 100.0 : 0.0;
        fala(formataFalado(pct) + "% de " + comUnidade(p.total));
    }
    fala(gravados(static_cast<double>(p.gravado)));
    fala("Arquivo: " + std::string(p.nome));
    fala("");
}

// Uma tecla do buffer: Enter pede o progresso, Espaço troca o clique, Esc
// pergunta se para; qualquer outra é consumida e não faz nada.
PedidoDownload pedidoDoUsuario() {
    if (!teclaPronta()) return PedidoDownload::nada;
    uint8_t t = leTecla();
    if (t == 13) return PedidoDownload::progresso;
    if (t == 32) return PedidoDownload::trocaClique;
    if (t == 27) {
        escreveFala(textoPergunta);
        uint8_t resposta = leTeclaFala();
        if (resposta >= 32) escreveSaida(std::string(1, static_cast<char>(resposta)));
        escreveLinhaSaida("");
        if (maiuscula(resposta) == 'S') {
            escreveLinhaFala(textoInterrompido);
            return PedidoDownload::para;
        }
    }
    return PedidoDownload::nada;
}

constexpr AvisosRede conversa{escreveLinhaFala, escreveLinhaSaida, clique, pedidoDoUsuario, falaProgresso};

}  // namespace

const AvisosRede& conversaRede() { return conversa; }

std::string formataGeral3(double v) {
    if (!std::isfinite(v)) return "0";
    if (v == 0) return "0";
    char b[64];
    std::snprintf(b, sizeof b, "%.2e", v);
    const char* e = std::strchr(b, 'e');
    int expoente = e ? std::atoi(e + 1) : 0;
    std::string t;
    if (expoente < 3 && std::fabs(v) >= 0.00001) {
        std::snprintf(b, sizeof b, "%.*f", 2 - expoente, v);
        t = b;
    } else {
        t.assign(b, e ? static_cast<size_t>(e - b) : std::strlen(b));
    }
    // tira os zeros finais da parte decimal (e a vírgula que sobrar)
    size_t ponto = t.find_first_of(".,");
    if (ponto != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.' || t.back() == ',') t.pop_back();
        if (t.size() > ponto) t[ponto] = ',';
    }
    if (expoente >= 3 || std::fabs(v) < 0.00001) t += "E" + std::to_string(expoente);
    return t;
}

