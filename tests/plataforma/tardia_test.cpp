// As bibliotecas abertas no primeiro uso: o símbolo vem da biblioteca certa,
// a que falta é avisada uma vez e a fachada devolve a falha sem derrubar nada.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/tardia/tardia.h"

// uma fachada de verdade sobre a zlib, que este programa não liga
FUNCAO_TARDIA("libz.so.1", const char*, nullptr, zlibVersion, (void), ())
// e uma sobre uma biblioteca que não existe
FUNCAO_TARDIA("libsintoniza-ausente.so.7", int, -7, funcaoAusenteDeTeste, (int a), (a))

namespace {

size_t ocorrencias(const std::string& texto, const std::string& trecho) {
    size_t n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

TEST(Tardia, AchaOSimboloNaBibliotecaPedida) {
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(simboloTardio("libc.so.6", "strlen"), dlsym(libc, "strlen"));
    dlclose(libc);
}

TEST(Tardia, AFachadaRepassaABibliotecaAbertaNoPrimeiroUso) {
    EXPECT_EQ(dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD), nullptr) << "a zlib já estava carregada";
    const char* versao = zlibVersion();
    ASSERT_NE(versao, nullptr);
    EXPECT_EQ(std::strncmp(versao, "1.", 2), 0) << versao;
    void* z = dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(z, nullptr) << "a zlib não ficou aberta";
    if (z) dlclose(z);
}

TEST(Tardia, BibliotecaQueFaltaEAvisadaUmaVezEAFachadaDevolveAFalha) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(funcaoAusenteDeTeste(3), -7);
    EXPECT_EQ(funcaoAusenteDeTeste(4), -7);
    EXPECT_EQ(simboloTardio("libsintoniza-ausente.so.7", "outra"), nullptr);
    std::string erros = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ocorrencias(erros, "não foi possível abrir libsintoniza-ausente.so.7"), 1u) << erros;
}

TEST(Tardia, SimboloQueFaltaNumaBibliotecaQueAbreDaNulo) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(simboloTardio("libc.so.6", "funcaoQueALibcNaoTem"), nullptr);
    std::string erros = testing::internal::GetCapturedStderr();
    EXPECT_NE(erros.find("funcaoQueALibcNaoTem"), std::string::npos) << erros;
}

}  // namespace
