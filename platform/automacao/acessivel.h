// Objetos acessíveis dos outros programas pelo AT-SPI2: o que o Active
// Accessibility dá no Windows. Os papéis saem com os números do MSAA e os
// textos em ANSI.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

// Referência contada a um objeto acessível.
class ObjetoAcessivel {
public:
    ObjetoAcessivel() = default;
    ObjetoAcessivel(const ObjetoAcessivel& o);
    ObjetoAcessivel(ObjetoAcessivel&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ObjetoAcessivel& operator=(ObjetoAcessivel o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ObjetoAcessivel();
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const ObjetoAcessivel& o) const { return p_ == o.p_; }
    // Toma posse de uma referência já contada (uso interno).
    static ObjetoAcessivel assume(void* p) {
        ObjetoAcessivel o;
        o.p_ = p;
        return o;
    }
    void* ponteiro() const { return p_; }

private:
    void* p_ = nullptr;
};

// Os eventos guardados, com os códigos do Windows.
constexpr uint32_t eventoPrimeiroPlano = 3;
constexpr uint32_t eventoFoco = 0x8005;

// Liga-se ao barramento de acessibilidade (na primeira chamada); falso
// quando não há um. motivoSemAcessibilidade diz por quê (UTF-8).
bool iniciaAcessibilidade();
const std::string& motivoSemAcessibilidade();

// Recebe os eventos de foco e de primeiro plano (nullptr para de escutar).
// O foco repetido de um mesmo controle (o GTK manda cada um duas vezes) não
// passa. O foco que anda dentro de uma lista ou árvore
// (active-descendant-changed) chega como foco do item.
using AoEventoAcessivel = void (*)(uint32_t evento, const ObjetoAcessivel& objeto);
bool escutaEventosAcessiveis(AoEventoAcessivel rotina);
// Trata os avisos que chegaram (a rotina de escuta é chamada aqui).
void processaEventosAcessiveis();

// O objeto mais interno sob o ponto da tela (vazio quando não há).
ObjetoAcessivel objetoAcessivelNoPonto(int x, int y);

struct PropriedadesAcessiveis {
    std::string nome;            // ANSI
    int32_t papel = 0;           // número do MSAA (0: desconhecido)
    bool marcado = false;
    bool indisponivel = false;
    std::string valor;           // ANSI
    int32_t esquerda = 0, topo = 0, largura = 0, altura = 0;
};
// Lê o objeto; falso quando ele não existe mais.
bool lePropriedades(const ObjetoAcessivel& objeto, PropriedadesAcessiveis& p);
// Texto do papel do MSAA em português (ANSI); vazio para 0 e desconhecidos.
std::string textoDoPapel(int32_t papel);
// Limite de caracteres lidos de um nome ou valor.
constexpr int maxTextoAcessivel = 65536;
