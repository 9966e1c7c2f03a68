// Bibliotecas abertas no primeiro uso: dlopen uma vez por biblioteca.
#include "platform/tardia/tardia.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

// Opens each library at most once and looks up a symbol in it, with one mutex guarding the handle
// map across both steps.
void* simboloTardio(const char* biblioteca, const char* nome) {
    static std::mutex trava;
    static std::map<std::string, void*> abertas;  // nullptr: não abriu
    std::lock_guard<std::mutex> g(trava);
    auto it = abertas.find(biblioteca);
    if (it == abertas.end()) {
        void* h = dlopen(biblioteca, RTLD_NOW | RTLD_LOCAL);
        if (!h) std::fprintf(stderr, "sintoniza: não foi possível abrir %s (%s)\n", biblioteca, dlerror());
        // A null handle is stored as well, so a library that failed to open isn't tried or
        // reported again.
        it = abertas.emplace(biblioteca, h).first;
    }
    if (!it->second) return nullptr;
    void* s = dlsym(it->second, nome);
    if (!s) std::fprintf(stderr, "sintoniza: %s não tem %s\n", biblioteca, nome);
    return s;
}
