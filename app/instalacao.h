// O que o aplicativo precisa no drive C: antes do script rodar, e as
// configurações que ele entrega ao script.
#pragma once
#include <string>

// Cria c:\sintoniza\som, temp e m3u e põe em c:\ovbase\redato.exe o redato
// (os avisos gravados vêm com o kit da voz).
void preparaDriveC();

// c:\ovbase\redato.exe vira um elo para o redato ao lado do programa que roda
// (refeito a cada início: a construção ou a instalação pode ter mudado de
// lugar). O mostrador que versões anteriores gravavam ali é trocado; um
// programa que o usuário pôs ali fica. Falso quando nada foi posto.
bool instalaRedato();
// O redato ao lado do programa que roda (vazio quando não há).
std::string redatoAoLado();

// Lê a seção SINTONIZA de Ouvira.ini: SITE e DOMINIO viram $site e $dominio;
// LEITOR vai para o redato pelo ambiente (SINTONIZA_LEITOR).
void entregaConfiguracoes();
