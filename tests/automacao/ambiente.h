// O ambiente gráfico dos testes e das medidas da automação: um Xvfb com o
// teclado br abnt2 e, quando pedidos, uma sessão D-Bus (que ativa o
// barramento de acessibilidade sob demanda) e o gerenciador de janelas jwm;
// a janela GTK dos testes; scripts rodados pelo rotix nessa tela.
#pragma once
#include <string>
#include <vector>

#include "tests/frentes/apoio.h"

class AmbienteGrafico {
public:
    // Inicia e põe DISPLAY (e DBUS_SESSION_BUS_ADDRESS) no ambiente deste processo.
    bool inicia(bool comGerenciador, bool comAcessibilidade);
    void para();
    ~AmbienteGrafico() { para(); }
    std::string display() const { return x_.display(); }

    // A janela GTK dos testes com esse título (UTF-8), mostrada e ativa, com
    // o foco no campo; janela recebe o identificador X dela.
    Processo abreApp(const std::string& titulo, unsigned long& janela);
    // Ativa a janela (pelo gerenciador, ou o foco direto sem ele).
    void ativa(unsigned long janela);

private:
    ServidorX x_;
    Processo dbus_, wm_;
    bool acessibilidade_ = false;
    bool gerenciador_ = false;
};

// Área na tela do objeto acessível de nome dado (UTF-8) na janela de título
// dado; falso quando não está lá.
bool areaAcessivel(const std::string& janela, const std::string& nome, int& x, int& y, int& largura, int& altura);

// Roda o script (UTF-8) com rotix nesta tela; devolve a saída padrão.
struct Execucao {
    std::string saida;
    std::string erros;
    int estado = -1;
};
Execucao rodaScript(const std::string& script, const std::vector<std::string>& ambiente = {},
                    const std::string& console = "texto");
