// As fachadas do espeak-ng e do Speech Dispatcher: abertos quando um servidor
// de fala é pedido (os lugares do SAPI 4 e do SAPI 5), não na partida.
#include <espeak-ng/speak_lib.h>
#include <libspeechd.h>

#include "platform/tardia/tardia.h"

// The name carries the major version because that is the file a runtime installation provides; the
// plain .so link usually comes only with development packages. The number stands for the binary
// interface, so it has to agree with the header included above.
#define ESPEAK "libespeak-ng.so.1"
#define SPEECHD "libspeechd.so.2"

// Each entry gives the library, the return type, a value of that type, the function name, the
// typed parameters and the same parameters as call arguments. The value is one the library's own
// interface uses for failure: EE_INTERNAL_ERROR for espeak, -1 for the int functions of speechd,
// nullptr for lists and connections. Entries for void functions have neither type nor value. Both
// parenthesised lists must keep the same order, and the types must follow the library headers.
// Functions that release something stand beside those that create it: an address, a connection and
// a voice list each go back to the library that allocated them.
FUNCAO_TARDIA(ESPEAK, int, EE_INTERNAL_ERROR, espeak_Initialize,
              (espeak_AUDIO_OUTPUT saida, int ms, const char* pasta, int opcoes), (saida, ms, pasta, opcoes))
PROCEDIMENTO_TARDIO(ESPEAK, espeak_SetSynthCallback, (t_espeak_callback * f), (f))
FUNCAO_TARDIA(ESPEAK, const espeak_VOICE**, nullptr, espeak_ListVoices, (espeak_VOICE * modelo), (modelo))
FUNCAO_TARDIA(ESPEAK, espeak_ERROR, EE_INTERNAL_ERROR, espeak_SetParameter,
              (espeak_PARAMETER parametro, int valor, int relativo), (parametro, valor, relativo))
FUNCAO_TARDIA(ESPEAK, espeak_ERROR, EE_INTERNAL_ERROR, espeak_SetVoiceByName, (const char* nome), (nome))
FUNCAO_TARDIA(ESPEAK, espeak_ERROR, EE_INTERNAL_ERROR, espeak_Synth,
              (const void* texto, size_t tamanho, unsigned int posicao, espeak_POSITION_TYPE tipo,
               unsigned int fim, unsigned int opcoes, unsigned int* identificador, void* dados),
              (texto, tamanho, posicao, tipo, fim, opcoes, identificador, dados))

FUNCAO_TARDIA(SPEECHD, SPDConnectionAddress*, nullptr, spd_get_default_address, (char** erro), (erro))
PROCEDIMENTO_TARDIO(SPEECHD, SPDConnectionAddress__free, (SPDConnectionAddress * endereco), (endereco))
FUNCAO_TARDIA(SPEECHD, SPDConnection*, nullptr, spd_open2,
              (const char* cliente, const char* conexao, const char* usuario, SPDConnectionMode modo,
               const SPDConnectionAddress* endereco, int autoinicia, char** erro),
              (cliente, conexao, usuario, modo, endereco, autoinicia, erro))
PROCEDIMENTO_TARDIO(SPEECHD, spd_close, (SPDConnection * c), (c))
FUNCAO_TARDIA(SPEECHD, int, -1, spd_say, (SPDConnection * c, SPDPriority prioridade, const char* texto),
              (c, prioridade, texto))
FUNCAO_TARDIA(SPEECHD, int, -1, spd_cancel, (SPDConnection * c), (c))
FUNCAO_TARDIA(SPEECHD, int, -1, spd_set_language, (SPDConnection * c, const char* lingua), (c, lingua))
FUNCAO_TARDIA(SPEECHD, int, -1, spd_set_notification_on, (SPDConnection * c, SPDNotification aviso), (c, aviso))
FUNCAO_TARDIA(SPEECHD, int, -1, spd_set_synthesis_voice, (SPDConnection * c, const char* voz), (c, voz))
FUNCAO_TARDIA(SPEECHD, int, -1, spd_set_voice_pitch, (SPDConnection * c, signed int tom), (c, tom))
FUNCAO_TARDIA(SPEECHD, int, -1, spd_set_voice_rate, (SPDConnection * c, signed int taxa), (c, taxa))
FUNCAO_TARDIA(SPEECHD, SPDVoice**, nullptr, spd_list_synthesis_voices, (SPDConnection * c), (c))
PROCEDIMENTO_TARDIO(SPEECHD, free_spd_voices, (SPDVoice * *vozes), (vozes))
