// Os avisos da biblioteca do ALSA (que o SDL e o GStreamer carregam) vão para
// o registro, não para a saída de erro: sem dispositivo de som ela escreveria
// oito linhas antes do aviso de uma linha do programa.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/audio/audio_interno.h"
#include "platform/registro/registro.h"

namespace {

using TratadorErroAlsa = void (*)(const char* arquivo, int linha, const char* funcao, int erro, const char* fmt, ...);
using DefineTratador = int (*)(TratadorErroAlsa);

void tratadorAlsa(const char* arquivo, int linha, const char* funcao, int, const char* fmt, ...) {
    char texto[512];
    va_list a;
    va_start(a, fmt);
    std::vsnprintf(texto, sizeof texto, fmt, a);
    va_end(a);
    char linhaRegistro[768];
    std::snprintf(linhaRegistro, sizeof linhaRegistro, "ALSA lib %s:%d:(%s) %s", arquivo ? arquivo : "?", linha,
                  funcao ? funcao : "?", texto);
    registraSempre("erro", linhaRegistro);
}

}  // namespace

void desviaAvisosAlsa() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    // a mesma biblioteca que o SDL abrirá; sem ela não há o que calar
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    auto define = reinterpret_cast<DefineTratador>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (define) define(tratadorAlsa);
}
