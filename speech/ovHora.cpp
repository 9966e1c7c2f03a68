// ovHora: horas e datas em voz gravada.
#include "speech/ovHora.h"

#include <string>

#include "platform/relogio/relogio.h"
#include "speech/ovfala.h"
#include "speech/ovlenum.h"

namespace {
// Says times and dates as a sequence of recorded clips and numbers in words. The Atual variants
// take their values from agora(), and diaDaSemana picks the weekday clip for falaData.
const char* const diasSemana[7] = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
const char* const meses[12] = {"Janeiro", "Fevereiro", "Marco",    "Abril",   "Maio",     "Junho",
                               "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
}  // namespace

void falaHora(int h, int m) {
    falaExtenso(numeroPorExtenso(h), true);
    tocaSom(h < 2 ? "_hora" : "_horas");
    if (m != 0) {
        falaExtenso(numeroPorExtenso(m), false);
        tocaSom(m < 2 ? "_minuto" : "_minutos");
    }
}

void falaHoraAtual() {
    Instante t = agora();
    falaHora(t.hora, t.minuto);
}

int diaDaSemana(int d, int m, int a) {
    // Sakamoto: 0 = domingo
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 1 || m > 12) return 0;
    // January and February count in the previous year, so a leap day shifts only later dates.
    if (m < 3) a -= 1;
    // For 1/1/2000, a is 1999: 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and 2484 % 7 = 6, Saturday.
    int r = (a + a / 4 - a / 100 + a / 400 + t[m - 1] + d) % 7;
    return r < 0 ? r + 7 : r;
}

void falaData(int d, int m, int a) {
    tocaSom(std::string("_") + diasSemana[diaDaSemana(d, m, a)]);
    if (d == 1) tocaSom("_primeir");
    else falaExtenso(numeroPorExtenso(d), false);
    tocaSom("_de");
    // Clip names keep at most seven letters of the month: Fevereiro plays _Feverei.
    if (m >= 1 && m <= 12) tocaSom("_" + std::string(meses[m - 1]).substr(0, 7));
    tocaSom("_de");
    // 2024 plays 2000, _e and 24; 1999 plays just 99.
    if (a >= 2000) falaExtenso(numeroPorExtenso(2000), false);
    if (a > 2000) tocaSom("_e");
    if (a % 100 != 0) falaExtenso(numeroPorExtenso(a % 100), false);
}

void falaDataAtual() {
    Instante t = agora();
    falaData(t.dia, t.mes, t.ano);
}
