// ovSapi5: a voz do lugar do SAPI 5, o Speech Dispatcher da sessão (o mesmo
// que o leitor de tela usa) ou o de SPEECHD_ADDRESS. A fala é assíncrona: as
// notificações de início, fim e cancelamento só marcam contadores, que a linha
// principal lê em falandoVoz. Nada espera o servidor sem prazo: as chamadas da
// libspeechd correm numa linha própria do cliente, e a principal desiste
// quando uma resposta passa do prazo.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Prazos do cliente, em milissegundos.
struct PrazosVoz {
    int conexao = 5000;     // conectar (pondo o servidor da sessão em pé, se preciso)
    int resposta = 3000;    // qualquer outra resposta do servidor
    int lista = 30000;      // a lista de vozes (milhares, no espeak-ng)
    int inicio = 5000;      // o aviso de início de uma fala (sem ele, o servidor não fala: perdido)
    int fimBase = 10000;    // o aviso de fim de uma fala: esta base...
    int fimPorLetra = 200;  // ... mais isto por caractere
    int cancela = 500;      // o aviso de cancelamento depois de parar
};
PrazosVoz& prazosVoz();

// O que as notificações do servidor marcaram: contadores, o número da última
// mensagem e instantes em ns do relógio monotônico.
struct EventosVoz {
    std::atomic<int> inicios{0}, fins{0}, cancelamentos{0};
    std::atomic<int> ultimoInicio{0}, ultimoFim{0};
    std::atomic<int64_t> instanteInicio{0}, instanteFim{0};
    void zera();
};

// Um cliente do Speech Dispatcher. Cada lugar do SAPI 5 tem o seu: índice 0
// o SAPI 5 (ovSapi5), 1 o SAPI 5.4 (OVSAPI54).
class ClienteFala {
public:
    ClienteFala(const char* nomeConexao, const char* nomeTipo, int indice);
    ~ClienteFala();
    bool inicia(int voz, int velocidade, int tom, const std::string& arquivo);
    void fala(std::string_view textoAnsi);
    bool falando();
    void para();
    void termina();
    // Fecha sem esperar a fala acabar, depois de entregar os pedidos da fila (fim do programa).
    void fecha();
    // A conexão caiu ou o servidor parou de responder depois do início.
    bool perdido();

    // Para testes e medidas.
    EventosVoz& eventos() const;
    const std::string& vozEscolhida() const { return escolhida_; }
    const std::vector<std::string>& vozesPortugues() const { return vozesPt_; }
    int64_t instanteParada() const { return instanteParada_; }  // ns do último para(); 0: nenhum

    struct Conexao;

private:
    bool ocupado();
    void perde(const std::string& motivo);
    const char* nomeConexao_;
    const char* nomeTipo_;
    int indice_;
    std::shared_ptr<Conexao> con_;
    std::string escolhida_;
    std::vector<std::string> vozesPt_;
    bool perdaRegistrada_ = false;
    int idEncerrado_ = 0;       // falas dadas por encerradas sem o aviso do servidor
    size_t tamanhoUltima_ = 0;  // caracteres da última fala (prazo do fim)
    bool cancelando_ = false;
    int64_t instanteParada_ = 0;
};

namespace ovSapi5 {
bool iniciaVoz(int voz, int velocidade, int tom, const std::string& arquivo);
void falaVoz(std::string_view texto);
bool falandoVoz(int modo);
void paraVoz();
void terminaVoz();
bool vozPerdida();
ClienteFala& cliente();
}  // namespace ovSapi5
