// O kit da voz gravada no drive C: (sons de letras, banco de difones, avisos).
#pragma once
#include <string>

// Põe o kit (a pasta de origem inteira) no drive C: quando falta ali (primeira
// execução) ou quando a origem mudou (outra versão, pacote atualizado): o que
// falta é copiado; o que está como o kit anterior deixou é trocado pelo novo;
// o que saiu do kit e ninguém mudou é apagado; o banco de difones com as suas
// regras e exceções é sempre trocado junto, para casar com as regras.
// Gravações que o usuário pôs no lugar das do kit ficam. O drive C: guarda em
// ovbase\som\kit.arquivos a assinatura e a pasta da origem e o conteúdo de
// cada arquivo copiado; sem ele (drive C: mais antigo), o que mudou depois de
// kit.versao é do usuário. Falso quando não há kit de origem nem kit no drive C:.
bool instalaKitVoz();
// Pasta do hospedeiro que faz de drive C: do kit de origem (vazia: nenhum).
// Com $SINTONIZA_KIT definida, só ela vale; senão procura junto do executável
// (../share/sintoniza/c), na pasta de instalação e na pasta de construção.
std::string origemKitVoz();
// Grava na pasta de um kit (na construção) a impressão digital dele, que a
// partida compara com a do drive C: em vez de conferir cada arquivo. Falso
// quando a pasta não tem kit ou a gravação falha.
bool gravaImpressaoKit(const std::string& pastaDoKit);
