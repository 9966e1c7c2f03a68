// Fonemas do espeak-ng (português do Brasil) traduzidos para os nomes da voz
// br4 do MBROLA. Serve ao corte dos difones (com os tempos dos eventos) e à
// medida de concordância da transcrição (sem tempos).
#pragma once
#include <string>
#include <vector>

struct SegmentoBr4 {
    std::string nome;
    double inicio = 0, fim = 0;  // ms
};

// Traduz uma sequência de fonemas do espeak-ng (nomes dos eventos de fonema ou
// da saída de -x, sem as marcas de tonicidade). Ditongos viram dois segmentos
// (60 % e 40 % do tempo); a nasal depois de vogal nasal entra na vogal; ";" e
// "@-" entram no fonema anterior. Falso, com o nome, quando um fonema não tem
// par na br4.
bool traduzEspeakBr4(const std::vector<SegmentoBr4>& entrada, std::vector<SegmentoBr4>& saida,
                     std::string* desconhecido);
