// Apoio dos testes das frentes reais: processos filhos, um Xvfb próprio,
// leitura de pixels de uma janela X e um servidor tmux próprio.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// --- processos ----------------------------------------------------------------------
struct Processo {
    pid_t pid = -1;
    int status = -1;  // depois de terminar (waitpid)
};

// Inicia o programa com o ambiente atual mais `ambiente` ("NOME=valor";
// "NOME=" apaga). Saída e erro vão para os arquivos dados ("" = /dev/null).
Processo inicia(const std::vector<std::string>& args, const std::vector<std::string>& ambiente = {},
                const std::string& saida = "", const std::string& erro = "");
// Espera o fim até ms; falso quando ainda roda.
bool esperaFim(Processo& p, int ms);
void mata(Processo& p);

// Roda um comando e devolve a saída padrão.
std::string executa(const std::vector<std::string>& args, int* status = nullptr);

// Repete até a condição valer ou o tempo acabar.
bool aguarda(const std::function<bool()>& condicao, int ms = 10000);

std::string leArquivo(const std::string& caminho);
std::vector<std::string> linhasDe(const std::string& texto);
// Pasta temporária própria do teste (apagada no fim do processo de teste).
std::string pastaTemporaria();

// --- Xvfb e X11 ----------------------------------------------------------------------
class ServidorX {
public:
    // Inicia um Xvfb com tela largura x altura; numero() < 0 quando falha.
    bool inicia(int largura, int altura);
    void para();
    ~ServidorX() { para(); }
    int numero() const { return numero_; }
    std::string display() const { return ":" + std::to_string(numero_); }

private:
    Processo xvfb_;
    int numero_ = -1;
};

struct Imagem {
    int largura = 0, altura = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t em(int x, int y) const { return pixels[static_cast<size_t>(y) * largura + x]; }
    bool salvaPpm(const std::string& caminho) const;
};

// Janela de topo cujo título (UTF-8) é exatamente `titulo`; 0 quando não há.
unsigned long achaJanela(const std::string& display, const std::string& titulo);
bool capturaJanela(const std::string& display, unsigned long janela, Imagem& saida);
// Manda WM_DELETE_WINDOW, como a caixa de fechar de um gerenciador de janelas.
bool pedeFechar(const std::string& display, unsigned long janela);
// Foco do teclado para a janela.
bool focaJanela(const std::string& display, unsigned long janela);
// Foco para ninguém (o ponteiro sai das janelas).
bool tiraFoco(const std::string& display);

// --- tmux ----------------------------------------------------------------------------
class ServidorTmux {
public:
    ServidorTmux();
    ~ServidorTmux();
    // Sessão nova com um comando (passado ao shell).
    bool sessao(int colunas, int linhas, const std::string& comando);
    std::vector<std::string> tela(bool comCores = false);
    std::string formato(const std::string& f);  // display-message -p
    void teclas(const std::vector<std::string>& t, bool literal = false);
    void redimensiona(int colunas, int linhas);
    std::vector<std::string> tmux(const std::vector<std::string>& args);

private:
    std::string soquete_;
};
