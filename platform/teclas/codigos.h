// Os códigos de tecla do buffer, com nome. Uma tecla simples é um byte, o seu
// caractere na página ANSI; uma tecla estendida são dois, 0 e um segundo
// código. Os nomes de teclaEstendida valem só para o segundo código e os de
// teclaControle só para um byte sozinho: Ctrl+Esquerda (0, 115) não é a
// letra "s", nem Alt+Q (0, 16) é Ctrl+P (16).
#pragma once
#include <cstdint>

namespace teclaEstendida {

// O primeiro byte de toda tecla estendida.
constexpr uint8_t prefixo = 0;

// Teclas de função; F11 e F12 continuam a sequência.
constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68,
                  f11 = 69, f12 = 70;
constexpr uint8_t ctrlF1 = 94, ctrlF2 = 95, ctrlF3 = 96, ctrlF4 = 97, ctrlF5 = 98, ctrlF6 = 99, ctrlF7 = 100,
                  ctrlF8 = 101, ctrlF9 = 102, ctrlF10 = 103, ctrlF11 = 104, ctrlF12 = 105;

// Setas e teclas de edição; Ctrl+Delete é o próprio apaga.
constexpr uint8_t inicio = 71, acima = 72, paginaAcima = 73, esquerda = 75, direita = 77, fim = 79, abaixo = 80,
                  paginaAbaixo = 81, insere = 82, apaga = 83;
constexpr uint8_t ctrlAcima = 113, ctrlAbaixo = 114, ctrlEsquerda = 115, ctrlDireita = 116, ctrlFim = 117,
                  ctrlPaginaAbaixo = 118, ctrlInicio = 119, ctrlPaginaAcima = 132;

// Shift+Insert cola e Ctrl+Insert copia.
constexpr uint8_t shiftInsere = 254, ctrlInsere = 255;

// Shift+Tab do teclado de texto (aqui ele chega como Tab com Shift).
constexpr uint8_t shiftTab = 15;

// Alt com uma letra ou um dígito: os códigos de varredura clássicos, de A a Z
// e de 0 a 9 (Alt+1 a Alt+9 são 120 a 128, Alt+0 é 129).
inline constexpr uint8_t altLetras[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
inline constexpr uint8_t altDigitos[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

// O código de Alt com a letra (de qualquer caixa) ou o dígito; 0 para os outros.
constexpr uint8_t alt(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return altLetras[c - 'A'];
    if (c >= '0' && c <= '9') return altDigitos[c - '0'];
    return 0;
}

}  // namespace teclaEstendida

namespace teclaControle {

constexpr uint8_t retrocesso = 8, tab = 9, ctrlEnter = 10, enter = 13, esc = 27, ctrlRetrocesso = 127;

// Ctrl com uma letra: 1 (A) a 26 (Z); com os sinais da mesma coluna, Ctrl+\ é 28.
constexpr uint8_t ctrl(char c) { return static_cast<uint8_t>(c & 0x1F); }

}  // namespace teclaControle
