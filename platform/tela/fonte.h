// Busca da face de letra pelo fontconfig: a face pedida quando existe, senão
// uma face monoespaçada (DejaVu Sans Mono de preferência).
#pragma once
#include <string>

struct FaceEncontrada {
    std::string arquivo;   // caminho do arquivo da face ("" quando nada serve)
    std::string familia;   // nome da família achada (UTF-8)
    int indice = 0;        // face dentro do arquivo (coleções .ttc)
    bool substituta = false;  // a face pedida não existe
};

// nomeUtf8: o valor de FONTE já em UTF-8.
FaceEncontrada achaFace(const std::string& nomeUtf8);
