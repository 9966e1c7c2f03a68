// Uma sessão D-Bus só do programa (teste ou medida): ele se relança dentro de
// dbus-run-session, que termina o barramento quando ele termina.
#pragma once

// Fora de uma sessão nossa, troca o processo pelo dbus-run-session que o roda
// de novo (não volta; 127 quando não deu). Dentro, volta (e o processo morre
// se o dbus-run-session morrer).
int relancaNaSessaoDbus(int argc, char** argv);
