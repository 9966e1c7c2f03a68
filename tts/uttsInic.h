// uttsInic: as regras de letra para som do motor português (arquivo ".nrl").
// Uma linha esquerda(meio)direita=saída| vai para a cadeia do primeiro
// caractere do meio; a ordem do arquivo decide a precedência.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct tRegraMotor {
    std::string esquerda, meio, direita, saida;
};

// Esvazia as cadeias e carrega as regras (caminho Windows ANSI). Falso só
// quando o arquivo não pode ser aberto.
bool carregaRegrasMotor(const std::string& arquivoAnsi);
// O mesmo sobre o conteúdo já lido (testes, fuzzing).
void carregaRegrasMotorTexto(std::string_view conteudo);
void liberaRegrasMotor();
// A cadeia do caractere c (32 a 255; vazia fora disso).
const std::vector<tRegraMotor>& cadeiaRegras(unsigned char c);
size_t numeroRegrasMotor();
