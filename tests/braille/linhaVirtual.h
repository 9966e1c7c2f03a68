// Um brltty particular cuja linha braille é o próprio teste: o driver
// Virtual ("vr") escuta numa porta livre, o teste conecta-se a ela como se
// fosse a linha (manda "cells N"), recebe cada atualização (Visual = o
// texto, Braille = os pontos de cada cela, o cursor com os pontos 7 e 8) e
// aperta teclas ("LnDn", "Route 4", "KEY_ENTER"). O BrlAPI escuta noutra porta
// livre, com uma chave numa pasta temporária apagada no fim.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// O brltty está instalado (senão os testes são pulados).
bool temBrltty();

// Uma atualização da linha: o texto (UTF-8, sem os brancos do fim) e a cela
// do cursor (base 1; 0 sem cursor).
struct Quadro {
    std::string texto;
    int cursor = 0;
    std::chrono::steady_clock::time_point quando;  // quando a linha o recebeu
};

class LinhaVirtual {
public:
    explicit LinhaVirtual(int celas = 40);
    ~LinhaVirtual();
    LinhaVirtual(const LinhaVirtual&) = delete;
    LinhaVirtual& operator=(const LinhaVirtual&) = delete;

    bool pronta() const { return pronta_; }
    const std::string& erro() const { return erro_; }
    // BRLAPI_HOST e BRLAPI_AUTH do servidor, para o ambiente de quem se conecta.
    std::string host() const { return host_; }
    std::string auth() const { return "keyfile:" + pasta_ + "/brlapi.key"; }
    const std::string& pasta() const { return pasta_; }
    // Põe BRLAPI_HOST e BRLAPI_AUTH no ambiente deste processo.
    void exportaAmbiente() const;

    // Espera um quadro que satisfaça o teste (vistos a partir de desde); o último quadro visto se não.
    bool espera(const std::function<bool(const Quadro&)>& teste, std::chrono::milliseconds limite,
                Quadro* achado = nullptr, size_t desde = 0);
    // Espera o texto exato (sem os brancos do fim).
    bool esperaTexto(const std::string& texto, std::chrono::milliseconds limite, Quadro* achado = nullptr,
                     size_t desde = 0);
    Quadro ultimo();
    size_t quadrosVistos();
    std::vector<Quadro> quadros();
    // Uma tecla da linha, no formato do vr ("LnDn", "Route 4", "KEY_ENTER").
    void tecla(const std::string& nome);
    // Para o brltty agora (o servidor some); a linha de execução que lê termina.
    void paraServidor();

private:
    void leitor();

    std::string pasta_, host_;
    pid_t brltty_ = -1;
    int display_ = -1;
    bool pronta_ = false;
    std::string erro_;
    std::thread leitor_;
    std::mutex trava_;
    std::condition_variable mudou_;
    std::vector<Quadro> quadros_;
    std::string visual_;  // o Visual que espera o seu Braille
};

// Um programa nosso com a entrada por um cano e a saída descartada.
class Programa {
public:
    Programa(const std::string& caminho, const std::vector<std::string>& argumentos,
             const std::vector<std::string>& ambienteExtra);
    ~Programa();
    void digita(const std::string& texto);
    void fechaEntrada();
    // Espera o fim (código de saída; -1 quando não saiu no tempo e foi morto).
    int espera(std::chrono::milliseconds limite);
    // Tempo de CPU em milissegundos: o das linhas de execução vivas até agora,
    // ou o de toda a vida do processo depois de espera.
    double cpuMs() const;

private:
    pid_t pid_ = -1;
    double cpuFinalMs_ = -1;
    int entrada_ = -1;
};

// As linhas do registro (--registro) de um programa.
std::vector<std::string> linhasDoArquivo(const std::string& caminho);
// Espera uma linha no arquivo (que existe ou vai existir).
bool esperaLinha(const std::string& caminho, const std::string& linha, std::chrono::milliseconds limite);
