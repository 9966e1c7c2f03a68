// Transcrições da voz de difones e do espeak-ng ("espeak-ng -v pt-br -x")
// levadas a símbolos comuns, para comparar palavra a palavra.
//
// Símbolos comuns: a 6 (ɐ) E e i O o u, com "~" as nasais; p b t d k g tS dZ
// f v s z S Z x (r forte) m n J (nh) l r (tepe). Diferenças que não
// distinguem palavras ficam de fora: a tônica, a vogal reduzida (i e u), as
// semivogais (j é i, w é u: ditongo e hiato se confundem), o l do fim da
// sílaba (u), a nasalidade da vogal antes de consoante nasal, o lh como l e
// i, o ditongo nasal de "bem" (e~ com ou sem i).
#pragma once
#include <string>
#include <vector>

// Fonemas de uma transcrição das regras ("[K K-/A a-/Z Z-/a. a.-]"); um som
// de letra vira "?" e a letra.
std::vector<std::string> fonemasDaTranscricao(const std::string& transcricao);
// Fonemas de uma saída de "espeak-ng -x" ("k'az&").
std::vector<std::string> fonemasDoEspeak(const std::string& mnemonicos);
// Junta os símbolos com espaços.
std::string textoFonemas(const std::vector<std::string>& f);
