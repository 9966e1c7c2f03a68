// Interpretador de regras do sintetizador de difones: transforma palavras em
// transcrição, uma sequência de unidades entre colchetes ("[kA/za^ ]").
// Regras e exceções vêm de arquivos ("regras.rgr", "portug.exc").
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Uma regra: contexto esquerdo (meio) contexto direito = saída.
struct RegraDifone {
    std::string esquerda, meio, direita, saida;
};

// Carrega as regras de um arquivo (caminho Windows ANSI). As 64 cadeias são
// esvaziadas antes. Falso quando o arquivo não pode ser lido.
bool carregaRegras(const std::string& arquivoAnsi);
// O mesmo sobre o conteúdo já lido (testes, fuzzing, ferramentas).
void carregaRegrasTexto(std::string_view conteudo);

// Carrega as exceções (PALAVRA=PRONÚNCIA), até 15 000, e as ordena.
bool carregaExcecoes(const std::string& arquivoAnsi);
void carregaExcecoesTexto(std::string_view conteudo);

// Libera as regras e as exceções.
void liberaRegras();

// Texto -> transcrição.
std::string transcreve(std::string_view texto);

// --- partes expostas para testes e para o gerador de voz ---------------------
// Pré-conversão de um texto ANSI para letras ASCII seguidas de acentos.
std::string preConverte(std::string_view texto);
// Marca a vogal tônica de uma palavra em minúsculas (a vogal vira maiúscula);
// devolve a palavra sem mudança quando não há marca.
std::string marcaTonica(std::string palavra);
// Consulta às exceções com a retirada de "s" e "m" finais.
std::string aplicaExcecoes(const std::string& palavra);
// Regras guardadas, na ordem das cadeias (cadeia 0 = código 32).
std::vector<RegraDifone> regrasCarregadas();
size_t numeroExcecoes();
