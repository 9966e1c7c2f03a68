// A conexão própria com o servidor X das automações (teclas, mouse, janelas
// de outros programas). Só os arquivos desta pasta a usam; os outros módulos
// falam com as interfaces de entrada.h, janelas.h e transferencia.h.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <vector>

// A conexão (aberta na primeira chamada); nullptr sem tela gráfica.
Display* telaX();
// Por que não há tela (UTF-8; vazio quando há), para a mensagem "Sem tela gráfica: ...".
const std::string& motivoSemTelaX();

// Erros X de um trecho: enquanto existe, os erros desta conexão são contados
// em vez de encerrar o programa (uma janela de outro programa pode sumir no
// meio de uma consulta).
class CapturaErrosX {
public:
    CapturaErrosX();
    ~CapturaErrosX();
    // Sincroniza e diz se algum pedido do trecho falhou.
    bool falhou();

private:
    unsigned long antes_;
};

Atom atomo(const char* nome);
// Propriedade de tipo e formato dados (32 bits: um long por item); vazia quando falta.
std::vector<unsigned long> propriedade32(Window w, Atom nome, Atom tipo);
// Propriedade de 8 bits como bytes; falso quando falta ou é de outro tipo.
bool propriedade8(Window w, Atom nome, Atom tipo, std::string& saida);
