// midiaDiagnostico: quando o GStreamer falha numa rádio sem dizer por quê
// (um erro interno da fonte HTTP), o nosso HTTP pergunta de novo, com prazo
// curto, e a causa vira uma frase: a rádio redireciona sem fim, fecha sem
// responder, não responde, responde com um erro.
#pragma once
#include <string>

// A mensagem falável (ANSI) da falha da rádio neste endereço (http ou https,
// ANSI); vazia quando o nosso HTTP também não acha causa (a rádio responde).
std::string diagnosticaRadio(const std::string& enderecoAnsi);
