// Um redato (ou rotix) de verdade na frente texto: as teclas vão pela entrada
// padrão, uma por vez, cada uma só depois que o programa leu a anterior e
// terminou de tratá-la (o registro mostra a leitura e para de crescer).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class ProgramaTexto {
public:
    // Inicia com a entrada padrão num cano; a saída padrão vai para o arquivo.
    ProgramaTexto(const std::vector<std::string>& args, const std::vector<std::string>& ambiente,
                  const std::string& registro, const std::string& saida);
    ~ProgramaTexto();
    // Manda os bytes de uma tecla e espera que ela seja lida e tratada.
    void tecla(const std::string& bytes);
    // Só manda os bytes (quando o registro não fica quieto: a rádio fala os títulos).
    void envia(const std::string& bytes);
    // Espera o registro ter ao menos n linhas que começam com o prefixo.
    bool esperaRegistro(const std::string& prefixo, size_t n, int ms = 10000);
    // Linhas do registro a partir da linha marcada (marca() guarda a posição).
    void marca();
    std::vector<std::string> desdeAMarca(const std::string& prefixo = "fala: ");
    std::vector<std::string> registro();
    // Fecha a entrada e espera o fim; o estado do waitpid (-1 quando não terminou).
    int termina(int ms = 10000);
    // Espera o fim com a entrada ainda aberta (o programa sai sozinho).
    int espera(int ms = 10000);
    pid_t pid() const { return pid_; }

private:
    size_t conta(const std::string& prefixo);
    void esperaQuieto();
    pid_t pid_ = -1;
    int entrada_ = -1;
    int status_ = -1;
    std::string registro_;
    size_t marca_ = 0;
};

// Códigos xterm das teclas.
namespace tecla {
inline const std::string esc = "\x1b[27u", enter = "\r", acima = "\x1b[A", abaixo = "\x1b[B", direita = "\x1b[C",
                         esquerda = "\x1b[D", inicio = "\x1b[H", fim = "\x1b[F", paginaAcima = "\x1b[5~",
                         paginaAbaixo = "\x1b[6~", ctrlInicio = "\x1b[1;5H", ctrlFim = "\x1b[1;5F",
                         ctrlAcima = "\x1b[1;5A", ctrlAbaixo = "\x1b[1;5B", ctrlDireita = "\x1b[1;5C",
                         ctrlEsquerda = "\x1b[1;5D", f3 = "\x1bOR", f5 = "\x1b[15~", ctrlF5 = "\x1b[15;5~";
inline std::string ctrl(char c) { return std::string(1, static_cast<char>(c & 0x1F)); }
}  // namespace tecla

// Processos zumbis filhos do pid dado.
int zumbisDe(pid_t pai);

// A rádio de teste (tests/midia/servidor_midia.py com um MP3 de 1000 Hz feito
// na pasta), servida sem fim em 127.0.0.1 enquanto o objeto vive.
class RadioDeTeste {
public:
    explicit RadioDeTeste(const std::string& pasta);
    ~RadioDeTeste();
    RadioDeTeste(const RadioDeTeste&) = delete;
    RadioDeTeste& operator=(const RadioDeTeste&) = delete;
    int porta() const { return porta_; }

private:
    pid_t pid_ = -1;
    int porta_ = 0;
};
