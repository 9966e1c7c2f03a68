// Bibliotecas abertas no primeiro uso: o programa parte sem carregá-las (a
// maioria das execuções não toca MIDI nem fala por um servidor) e as abre com
// dlopen na primeira chamada. Cada biblioteca tem uma fachada fina: funções
// com os nomes e os tipos do cabeçalho dela, que repassam à de verdade.
#pragma once

// O endereço de nome na biblioteca (o nome de arquivo com a versão, como
// "libfluidsynth.so.3"), aberta na primeira vez; nullptr quando ela ou o nome
// faltam (avisado uma vez na saída de erros).
void* simboloTardio(const char* biblioteca, const char* nome);

// Uma função da fachada: repassa os argumentos, ou devolve falha quando a
// biblioteca não abre. parametros e argumentos entre parênteses.
#define FUNCAO_TARDIA(biblioteca, retorno, falha, nome, parametros, argumentos)                \
    extern "C" retorno nome parametros {                                                   \
        using Tipo = retorno(*) parametros;                                                \
        static const Tipo original = reinterpret_cast<Tipo>(simboloTardio(biblioteca, #nome));    \
        if (!original) return falha;                                                            \
        return original argumentos;                                                             \
    }

// O mesmo para uma função sem resultado.
#define PROCEDIMENTO_TARDIO(biblioteca, nome, parametros, argumentos)                      \
    extern "C" void nome parametros {                                                      \
        using Tipo = void(*) parametros;                                                   \
        static const Tipo original = reinterpret_cast<Tipo>(simboloTardio(biblioteca, #nome));    \
        if (original) original argumentos;                                                             \
    }
