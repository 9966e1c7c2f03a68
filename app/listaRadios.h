// listaRadios: o F2 das rádios. Uma lista falada com os favoritos e depois as
// rádios recentes (cada parte anunciada) e as configurações: Enter toca a
// rádio (e a lista fecha), Delete tira um favorito, Esc volta para onde o
// usuário estava.
#pragma once
#include <cstdint>

void abreListaRadios();
// A tecla do editor de linha que abre a lista (F2); instalada com
// defineTeclasDoEditor por quem quer o F2 nos seus campos.
bool teclaListaRadios(uint8_t codigo, bool estendida, uint8_t modificadores);
