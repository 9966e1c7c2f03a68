// Linha braille: o que o usuário está lendo (o campo do editor com o cursor,
// o item da lista, a linha da revisão) e cada mensagem escrita vão para a
// linha braille pelo BrlAPI do brltty; as teclas dela voltam como teclas do
// teclado. O cliente BrlAPI roda numa linha de execução própria: daqui só se
// posta o que mostrar, e as teclas chegam como mensagens (msgLinhaBraille).
// Sem servidor, com a chave recusada ou com a conexão perdida o programa
// segue só falando: uma linha no registro ("braille: ...") e nada mais.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct OpcoesLinhaBraille {
    bool ligada = true;
    int tempoMensagemMs = 4000;  // 0: as mensagens não aparecem na linha
};
// BRAILLE/LINHA e BRAILLE/TEMPOMENSAGEM (segundos) de Ouvira.ini.
OpcoesLinhaBraille leOpcoesLinhaBraille();

// Abre a linha de execução que procura o servidor (BRLAPI_HOST, BRLAPI_AUTH)
// e volta logo; um servidor lento ou parado não prende quem chama. A segunda
// chamada não faz nada. O fim do programa fecha a linha (aoTerminar).
void iniciaLinhaBraille();
void iniciaLinhaBraille(const OpcoesLinhaBraille& opcoes);
// Solta a linha braille (espera a linha de execução no máximo um instante).
void terminaLinhaBraille();
// Conectada, em modo tty, pronta para mostrar.
bool linhaBrailleConectada();
// Celas da linha (0 enquanto não conectada).
int celasLinhaBraille();

// O que o usuário lê agora: o texto (ANSI) e o cursor (posição base 1 no
// texto; 0 sem cursor). Brancos do fim não contam. Repetir o mesmo não custa.
void mostraBraille(std::string_view textoAnsi, int cursor);
// Um texto escrito no console: aparece como mensagem por alguns segundos (ou
// até o usuário teclar) e depois volta o que estava. Sem fim de linha, o
// próximo texto continua a mesma mensagem, como na tela.
void mensagemBraille(std::string_view textoAnsi, bool fimLinha);

// A tecla de roteamento num campo do editor chega como esta tecla estendida
// (0 e este código); o editor pega a posição pedida com tiraRoteamentoBraille.
constexpr uint8_t codigoRoteamentoBraille = 250;
// A posição (base 1 no texto mostrado) da última tecla de roteamento; 0 nenhuma.
int tiraRoteamentoBraille();
// Enquanto um destes vive há um campo do editor lendo teclas: só então o
// roteamento vira tecla (fora dele ninguém a entenderia).
class CampoBraille {
public:
    CampoBraille();
    ~CampoBraille();
    CampoBraille(const CampoBraille&) = delete;
    CampoBraille& operator=(const CampoBraille&) = delete;
};

// --- a janela mostrada (a linha de execução e os testes) ---------------------------
// O trecho do texto que cabe nas celas: começa em inicio (base 0), cursor na
// cela (base 1; 0 quando fora da janela).
struct JanelaBraille {
    int inicio = 0;
    int cursorCela = 0;
};
// A janela que mostra o cursor: a de antes quando ele ainda está nela, senão
// a página de celas que o contém.
JanelaBraille janelaDoCursor(int cursor, int celas, int inicioAntes);
// Panorâmica: a janela seguinte (sentido 1) ou anterior (-1); a mesma nas pontas.
int panoramica(int inicio, int sentido, int celas, int comprimento);
// O trecho em UTF-8, completado com brancos até as celas.
std::string trechoUtf8(std::string_view textoAnsi, int inicio, int celas);
