// Base dos testes do download: raiz C: numa pasta temporária, registro do
// que foi dito, limites do download nos valores de sempre.
#pragma once
#include <algorithm>
#include <string>

#include "net/ovhttp.h"
#include "platform/caminhos/caminhos.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "tests/rede/comum_rede.h"
#include "tests/rede/servidor_teste.h"

inline ServidorTeste::Tratador responde(const std::string& status, const std::vector<std::string>& cabecalhos,
                                        const std::string& corpo) {
    return [=](ConexaoTeste& c) { c.envia(respostaHttp(status, cabecalhos, corpo)); };
}

inline std::string bytesDeTeste(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

class DownloadTeste : public ::testing::Test {
protected:
    static constexpr const char* nomeSaida = "C:\\saida.bin";

    void SetUp() override {
        preparaConsoleTexto();
        descartaTeclas();
        ASSERT_TRUE(defineRaiz(pasta.caminho));
        defineLimitesHttp(tLimitesHttp{});
        defineTempoMaximoConexao(0);
        reiniciaSsl();
    }
    void TearDown() override {
        descartaTeclas();
        defineLimitesHttp(tLimitesHttp{});
        defineTempoMaximoConexao(0);
    }
    std::string saida() const { return pasta / "saida.bin"; }
    bool baixa(const std::string& url, bool clique = false, const std::string& agente = "navira",
               const std::string& cookie = "") {
        return trazDaRede(url, nomeSaida, clique, agente, cookie);
    }
    // Nada fica preso depois de um download: socket, arquivo, iniciação da rede.
    void confereLiberado(const ServidorTeste& servidor) {
        EXPECT_EQ(contagemRede(), 0);
        EXPECT_EQ(socketsPara(servidor.porta()), 0);
        EXPECT_EQ(descritoresDe(saida()), 0);
    }
    bool existeSaida() const { return access(saida().c_str(), F_OK) == 0; }
    // O texto foi falado (em UTF-8, como o registro guarda)?
    static bool falou(const RegistroTeste& reg, const std::string& textoAnsi) {
        auto falas = reg.linhas("fala");
        return std::find(falas.begin(), falas.end(), ansiParaUtf8(textoAnsi)) != falas.end();
    }

    PastaTemporaria pasta;
    RegistroTeste registro{pasta};
};
