// mbrola: a ligação com o sintetizador MBROLA. Os 23 pontos de entrada da
// biblioteca ficam em variáveis, preenchidas por carregaMbrola. Por trás
// deles: o programa mbrola de verdade, por canos (linhas de fonema entram,
// amostras de 16 bits saem), quando a voz pedida é um banco do MBROLA e o
// programa está instalado; o sintetizador substituto (psola) quando o banco é
// o nosso. Os caminhos de banco são caminhos Windows ANSI ("c:\...", "Z:\...").
#pragma once
#include <string>
#include <vector>

// Um fonema para a interface de fonemas (init_Phone...).
struct tFoneMbrola;

extern int (*init_MBR)(const char* banco);
extern int (*init_rename_MBR)(const char* banco, const char* renomeia, const char* clona);
extern int (*write_MBR)(const char* texto);
extern int (*flush_MBR)();
extern int (*read_MBR)(short* amostras, int quantas);
extern int (*readtype_MBR)(void* destino, int quantas, int tipo);
extern void (*close_MBR)();
extern int (*reset_MBR)();
extern int (*lastError_MBR)();
extern int (*lastErrorStr_MBR)(char* texto, int tamanho);
extern void (*setNoError_MBR)(int semErro);
extern int (*getNoError_MBR)();
extern void (*setFreq_MBR)(int frequencia);
extern int (*getFreq_MBR)();
extern void (*setVolumeRatio_MBR)(float razao);
extern float (*getVolumeRatio_MBR)();
extern int (*getVersion_MBR)(char* texto, int tamanho);
extern int (*getDatabaseInfo_MBR)(char* texto, int tamanho, int indice);
extern void (*setParser_MBR)(void* analisador);
extern tFoneMbrola* (*init_Phone)(const char* nome, float duracao);
extern void (*reset_Phone)(tFoneMbrola* fone);
extern void (*close_Phone)(tFoneMbrola* fone);
extern void (*appendf0_Phone)(tFoneMbrola* fone, float posicao, float frequencia);

// Liga os 23 pontos de entrada; falso (e nenhum ligado) quando falta um.
bool carregaMbrola();
void liberaMbrola();
bool mbrolaCarregada();

// O lugar de um banco do MBROLA instalado (a chave do registro do Windows):
// "Z:\usr\share\mbrola\br4\br4", ou vazio quando o banco ou o programa mbrola
// não estão instalados.
std::string bancoMbrolaRegistrado(const std::string& nome);
// Qual sintetizador o último init_MBR ligou: "mbrola", "substituto" ou "".
std::string sintetizadorMbrola();

// --- testes ----------------------------------------------------------------------------
// Pastas onde procurar os bancos (padrão: as do Debian e /usr/local) e o
// programa (padrão: "mbrola" no PATH). Vazio: volta ao padrão.
void definePastasMbrola(const std::vector<std::string>& pastasHost);
void defineProgramaMbrola(const std::string& programaHost);
