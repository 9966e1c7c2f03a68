// Base comum dos testes de diálogo: console texto novo, registro de eventos
// num arquivo temporário e leitura do que foi falado e tocado.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/OvCrt.h"
#include "console/ovRevisao.h"
#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"
#include "speech/ovfala.h"
#include "teclado_teste.h"

class Dialogo : public ::testing::Test {
protected:
    void SetUp() override {
        Digitador::prepara();
        reiniciaConsole();
        reiniciaMensagens();
        escolheFrente(TipoConsole::texto);
        iniciaJanela();
        registro_ = ::testing::TempDir() + "dialogo_registro_" + std::to_string(getpid()) + ".txt";
        ASSERT_TRUE(abreRegistro(registro_));
        defineEcoDigitacao(true);
        definePastaEnergia(::testing::TempDir() + "sem-energia");
        reiniciaRevisao();
    }
    void TearDown() override {
        fechaRegistro();
        std::remove(registro_.c_str());
    }

    // O que foi falado e tocado, na ordem: "fala: ...", "letra: x", "som: ...", "dtmf: ...".
    std::vector<std::string> falado() const {
        std::ifstream f(registro_);
        std::vector<std::string> r;
        std::string l;
        while (std::getline(f, l))
            if (l.rfind("fala: ", 0) == 0 || l.rfind("letra: ", 0) == 0 || l.rfind("som: ", 0) == 0 ||
                l.rfind("dtmf: ", 0) == 0)
                r.push_back(l);
        return r;
    }

    static std::string linhaDaTela(int linha) {
        std::string s;
        for (int c = 1; c <= colunasTela; ++c) s += caractereNaTela(linha, c);
        return s;
    }

    static void escreveEm(int coluna, int linha, const std::string& texto) {
        posicionaCursor(coluna, linha);
        escreveTela(texto.data(), texto.size());
    }

    std::string registro_;
};
