// Apoio dos testes das vozes dos lugares do SAPI: drive C: e configurações
// temporárias, um Speech Dispatcher de verdade só do teste, um servidor falso
// que fala o protocolo pela metade (ou não fala) e a leitura dos WAV gravados.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Pasta temporária do processo: C: em PASTA/c, configurações em PASTA/config,
// registro em PASTA/registro.txt (aberto).
const std::string& pastaTeste();
void escreveOuvira(const std::string& conteudo);
// Linhas do registro (UTF-8) que começam com o tipo ("voz: ...", "fala: ...").
std::vector<std::string> linhasRegistro(const std::string& tipo);
// Alguma linha do tipo contém o trecho (ANSI, como o programa o registra)?
bool registroTem(const std::string& tipo, const std::string& trechoAnsi);

// Um Speech Dispatcher do teste (tests/vozes/servidor_fala.sh): aponta
// SPEECHD_ADDRESS para ele; o destrutor o derruba.
class ServidorDeFala {
public:
    ServidorDeFala();
    ~ServidorDeFala();
    bool ok() const { return !endereco_.empty(); }
    const std::string& endereco() const { return endereco_; }
    // O registro do servidor (nível 5: comandos e textos recebidos).
    std::string registro() const;
    // Espera (até 5 s) o trecho aparecer no registro do servidor.
    bool esperaNoRegistro(const std::string& trecho) const;
    void derruba();  // SIGKILL, sem aviso aos clientes

private:
    std::string pasta_, endereco_;
};

// Um soquete Unix que faz de servidor: mudo aceita e nunca responde;
// calaNaFala responde a tudo até o primeiro SPEAK e então emudece; semInicio
// aceita as falas mas nunca avisa o início nem o fim (como um servidor sem
// saída de som); semFim avisa o início e nunca o fim.
class ServidorFalso {
public:
    enum Modo { mudo, calaNaFala, semInicio, semFim };
    explicit ServidorFalso(Modo modo);
    ~ServidorFalso();
    std::string endereco() const { return "unix_socket:" + caminho_; }
    int falasRecebidas() const { return falas_; }
    int cancelamentos() const { return cancelamentos_; }

private:
    void roda();
    void atende(int cliente);
    Modo modo_;
    std::string caminho_;
    int escuta_ = -1, pare_[2] = {-1, -1};
    std::atomic<int> falas_{0}, cancelamentos_{0};
    std::thread linha_;
};

struct Wav {
    int taxa = 0, bits = 0, canais = 0;
    std::vector<int16_t> amostras;
    double segundos() const { return taxa ? static_cast<double>(amostras.size()) / taxa : 0; }
};
// Lê um WAV PCM de 16 bits (vazio quando não é um).
Wav leWav(const std::string& caminhoHost);
// Frequência fundamental média dos trechos sonoros (autocorrelação).
double frequenciaFundamental(const Wav& w);
// Energia média (para distinguir fala de silêncio).
double energia(const Wav& w);
