// Teclado de teste. A entrada padrão do processo vira um cano e um fio
// "digita" nele as teclas de um roteiro como um terminal xterm as mandaria,
// uma tecla por vez e só depois que a anterior foi lida e o programa voltou a
// esperar. Assim cada tecla chega com os seus modificadores (Shift, Alt) e um
// bip, que descarta as teclas em espera, não come o resto do roteiro.
#pragma once
#include <string>
#include <thread>
#include <vector>
#include <atomic>

namespace tecla {
inline const std::string enter = "\r", esc = "\x1b", tab = "\t", retrocesso = "\x7f";
inline const std::string esquerda = "\x1b[D", direita = "\x1b[C", acima = "\x1b[A", abaixo = "\x1b[B";
inline const std::string inicio = "\x1b[H", fim = "\x1b[F", apaga = "\x1b[3~";
inline const std::string paginaAcima = "\x1b[5~", paginaAbaixo = "\x1b[6~";
inline const std::string f1 = "\x1bOP", f4 = "\x1bOS", f5 = "\x1b[15~", f6 = "\x1b[17~", f12 = "\x1b[24~";
// Modificadores no formato xterm: 2 Shift, 3 Alt, 5 Ctrl, 7 Ctrl+Alt.
inline std::string com(int mod, const std::string& base) {
    // "\x1b[X" -> "\x1b[1;mX"; "\x1b[n~" -> "\x1b[n;m~"; "\x1bOX" -> "\x1b[1;mX"
    if (base.size() == 3 && base[1] == 'O') return "\x1b[1;" + std::to_string(mod) + base[2];
    if (base.back() == '~') return base.substr(0, base.size() - 1) + ";" + std::to_string(mod) + "~";
    return "\x1b[1;" + std::to_string(mod) + base.back();
}
inline std::string shift(const std::string& b) { return com(2, b); }
inline std::string alt(const std::string& b) { return com(3, b); }
inline std::string ctrl(const std::string& b) { return com(5, b); }
inline std::string ctrlAlt(const std::string& b) { return com(7, b); }
inline const std::string f9 = "\x1b[20~", f11 = "\x1b[23~", insere = "\x1b[2~";
inline const std::string ctrlRetrocesso = "\x08", shiftTab = "\x1b[Z";
inline std::string ctrlLetra(char c) { return std::string(1, static_cast<char>(c & 0x1F)); }
// Cada caractere do texto vira uma tecla.
std::vector<std::string> texto(const std::string& s);
}  // namespace tecla

class Digitador {
public:
    // Prepara a entrada padrão (uma vez por processo).
    static void prepara();
    // Começa a digitar o roteiro em outro fio.
    explicit Digitador(std::vector<std::string> roteiro);
    // Espera o fio; falha (termina o processo) se o programa ficou esperando
    // tecla além do roteiro.
    ~Digitador();

private:
    void digita();
    std::vector<std::string> roteiro_;
    std::atomic<bool> terminou_{false};
    std::thread fio_;
};

// Junta listas de teclas.
std::vector<std::string> teclas(std::initializer_list<std::vector<std::string>> partes);
