// conversaRede: a conversa com o usuário enquanto a rede trabalha para o
// script. São os avisos que o interpretador dá à rede (avisosRede.h): as
// falhas escritas e faladas, o clique de cada bloco, o progresso falado do
// download e as teclas Enter, Espaço e Esc com a pergunta de parar.
#pragma once
#include <string>

struct AvisosRede;

const AvisosRede& conversaRede();

// Formato geral com 3 algarismos significativos e vírgula decimal ("37,5", "1,23E3").
std::string formataGeral3(double valor);
