// A fachada do FluidSynth: aberto na primeira nota (MIDI INICIA), não na partida.
#include <fluidsynth.h>

#include "platform/tardia/tardia.h"

// Binds a set of FluidSynth functions to the shared library named here, one macro line per
// function, so the library is opened on demand. The lines follow a synth's life: settings and
// synth creation and deletion, SoundFont loading, channel messages, and rendering 16-bit samples
// into caller buffers. They hold no state of their own; the settings and synth pointers belong to
// the caller and travel through as arguments.
#define FLUID "libfluidsynth.so.3"

// A function line gives library, return type, a fallback value, name, parameters and the arguments
// to pass on; a procedure line has no type or value. The fallbacks speak FluidSynth's own
// language: nullptr for pointers, FLUID_FAILED for status results, but 0 for the voice count,
// where a negative number would make no sense.
FUNCAO_TARDIA(FLUID, fluid_settings_t*, nullptr, new_fluid_settings, (void), ())
PROCEDIMENTO_TARDIO(FLUID, delete_fluid_settings, (fluid_settings_t* s), (s))
FUNCAO_TARDIA(FLUID, fluid_synth_t*, nullptr, new_fluid_synth, (fluid_settings_t* s), (s))
PROCEDIMENTO_TARDIO(FLUID, delete_fluid_synth, (fluid_synth_t* s), (s))
FUNCAO_TARDIA(FLUID, fluid_log_function_t, nullptr, fluid_set_log_function,
              (int nivel, fluid_log_function_t f, void* dados), (nivel, f, dados))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_settings_setnum, (fluid_settings_t* s, const char* nome, double v),
              (s, nome, v))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_sfload, (fluid_synth_t* s, const char* arquivo, int reinicia),
              (s, arquivo, reinicia))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_cc, (fluid_synth_t* s, int canal, int controle, int v),
              (s, canal, controle, v))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_channel_pressure, (fluid_synth_t* s, int canal, int v),
              (s, canal, v))
FUNCAO_TARDIA(FLUID, int, 0, fluid_synth_get_active_voice_count, (fluid_synth_t* s), (s))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_key_pressure, (fluid_synth_t* s, int canal, int tecla, int v),
              (s, canal, tecla, v))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_noteoff, (fluid_synth_t* s, int canal, int tecla),
              (s, canal, tecla))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_noteon, (fluid_synth_t* s, int canal, int tecla, int forca),
              (s, canal, tecla, forca))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_pitch_bend, (fluid_synth_t* s, int canal, int v), (s, canal, v))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_program_change, (fluid_synth_t* s, int canal, int programa),
              (s, canal, programa))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_system_reset, (fluid_synth_t* s), (s))
FUNCAO_TARDIA(FLUID, int, FLUID_FAILED, fluid_synth_write_s16,
              (fluid_synth_t* s, int n, void* esq, int desloc1, int passo1, void* dir, int desloc2, int passo2),
              (s, n, esq, desloc1, passo1, dir, desloc2, passo2))
