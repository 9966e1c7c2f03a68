// O perfil da construção anterior.
#include "platform/perfil/perfil.h"

const PerfilConstrucao perfil = {
    "anterior", false, false, true, false, false, false, false, false, false,
};
