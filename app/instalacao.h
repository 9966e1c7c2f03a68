// O que o aplicativo precisa no drive C: antes do script rodar, e as
// configurações que ele entrega ao script.
#pragma once

// Cria c:\sintoniza\som, temp e m3u e instala o mostrador de relatórios em
// c:\ovbase\redato.exe, quando faltam (os avisos gravados vêm com o kit da voz).
void preparaDriveC();

// Lê a seção SINTONIZA de Ouvira.ini: SITE e DOMINIO viram $site e $dominio;
// LEITOR vai para o mostrador de relatórios pelo ambiente.
void entregaConfiguracoes();
