// O perfil da construção atual.
#include "platform/perfil/perfil.h"

const PerfilConstrucao perfil = {
    "atual", true, true, false, true, true, true, true, true, true,
};
