// Os arquivos de dados do motor português e as linhas de fonema, vindos de
// fora. O primeiro byte escolhe o que a entrada é: 0 as regras, as exceções e
// as abreviaturas (separadas por bytes 0) e um texto falado com elas; 1 o
// arquivo de prosódia e a lista de difones, e linhas de fonema contadas com
// eles; 2 um banco de difones; 3 linhas para o sintetizador substituto.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tts/psola.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

namespace {

std::vector<std::string_view> partes(std::string_view s, size_t quantas) {
    std::vector<std::string_view> r;
    while (r.size() + 1 < quantas) {
        size_t z = s.find('\0');
        if (z == std::string_view::npos) break;
        r.push_back(s.substr(0, z));
        s = s.substr(z + 1);
    }
    r.push_back(s);
    while (r.size() < quantas) r.emplace_back();
    return r;
}

std::vector<std::string> linhas(std::string_view s) {
    std::vector<std::string> r;
    size_t i = 0;
    while (i < s.size() && r.size() < 2000) {
        size_t j = s.find('\n', i);
        if (j == std::string_view::npos) j = s.size();
        r.emplace_back(s.substr(i, j - i));
        i = j + 1;
    }
    return r;
}

// Um banco pequeno para as linhas do caso 3.
const psola::Banco& banco() {
    static psola::Banco b = [] {
        psola::Banco x;
        for (const char* par : {"_-a", "a-_", "a-k", "k-a", "_-k", "k-_"}) {
            psola::Difone d;
            std::string p(par);
            d.primeiro = p.substr(0, p.find('-'));
            d.segundo = p.substr(p.find('-') + 1);
            d.inicio = static_cast<uint32_t>(x.amostras.size());
            d.tamanho = 800;
            d.util = 100;
            d.fronteira = 400;
            d.fimUtil = 700;
            d.primeiraMarca = static_cast<uint32_t>(x.marcas.size());
            for (uint32_t m = 20; m < 800; m += 80) x.marcas.push_back(m | (d.segundo == "k" ? 0 : psola::marcaVozeada));
            d.numMarcas = static_cast<uint32_t>(x.marcas.size()) - d.primeiraMarca;
            for (int i = 0; i < 800; ++i) x.amostras.push_back(static_cast<int16_t>((i % 80) * 100 - 4000));
            x.difones.push_back(d);
        }
        x.indexa();
        return x;
    }();
    return b;
}

void semAviso(const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n == 0) return 0;
    std::string_view tudo(reinterpret_cast<const char*>(dados) + 1, n - 1);
    switch (dados[0] % 4) {
        case 0: {
            auto p = partes(tudo, 4);
            carregaRegrasMotorTexto(p[0]);
            carregaExcecoesMotorTexto(p[1]);
            carregaAbreviaturasTexto(p[2]);
            std::string texto(p[3].substr(0, 4000));
            converteLista(aplicaEntoacao(classificaTexto(normalizaTexto(texto))));
            liberaRegrasMotor();
            liberaExcecoesMotor();
            liberaAbreviaturas();
            break;
        }
        case 1: {
            auto p = partes(tudo, 3);
            defineAvisoProsodia(semAviso);
            carregaProsodiaTexto(p[0]);
            carregaDifonesMotorTexto(p[1]);
            calculaProsodia(linhas(p[2]), 1.0, 1.0);
            aplicaEntoacao(classificaTexto(p[2].substr(0, 2000)));
            liberaProsodia();
            break;
        }
        case 2: {
            psola::Banco b;
            std::string erro;
            if (psola::leBancoMemoria(tudo, b, erro)) {
                psola::Sintetizador s(b);
                s.escreve("a 50 50 100");
                s.descarrega();
                int16_t buf[512];
                while (s.le(buf, 512) > 0) {
                }
            }
            break;
        }
        default: {
            psola::Sintetizador s(banco());
            for (const auto& l : linhas(tudo.substr(0, 3000))) s.escreve(l);
            s.descarrega();
            int16_t buf[512];
            for (int k = 0; k < 2000 && s.le(buf, 512) > 0; ++k) {
            }
            break;
        }
    }
    return 0;
}
