// mci: as cadeias de comando MCI (MCI do script) e TOCA, sobre o tocador de
// mídia. Cada mídia aberta pelo MCI tem um apelido.
#pragma once
#include <string>

// Envia uma cadeia de comando MCI ("open ARQ alias x type mpegvideo", "play x",
// "status x mode", ...). Devolve sempre um texto de resposta; um comando
// desconhecido ou mal formado dá uma resposta de erro, nunca uma falha do
// programa. Comandos: open DISPOSITIVO [type T] [alias A] (devolve o número
// da mídia), play A [from MS] [wait] (ou play ARQUIVO: abre, toca e fecha no
// fim), pause, resume, stop, close A|all, seek A to MS|start|end,
// setaudio A volume to 0-1000 | on | off, set A time format milliseconds,
// status A mode|position|length|ready|volume|time format|title|station|error.
// Os erros começam com "erro: " e dizem o motivo em português.
std::string enviaMci(const std::string& comandoAnsi);
// TOCA: toca o arquivo (ou endereço); com espera, volta no fim ou numa tecla.
bool tocaArquivo(const std::string& arquivoAnsi, bool espera);
