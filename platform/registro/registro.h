// Registro de eventos (--registro): uma linha por evento, "tipo: texto",
// com o texto convertido para UTF-8. Tipos: escreve, fala, som, tecla, titulo...
//
// Cada linha sai numa só escrita no fim do arquivo: um programa filho nosso
// (o redato, iniciado por EXECUTA) acrescenta ao mesmo registro e as linhas
// dos dois processos ficam na ordem em que aconteceram.
#pragma once
#include <string>
#include <string_view>

// Abre o registro; acrescenta: continua o arquivo que existe (o registro do
// programa pai), senão começa vazio.
bool abreRegistro(const std::string& caminhoHost, bool acrescenta = false);
void fechaRegistro();
bool registroAtivo();
// Caminho absoluto do registro aberto (vazio quando desligado).
std::string caminhoRegistro();
void registra(std::string_view tipo, std::string_view textoAnsi);
// Registra mesmo dentro de um RegistroCalado: eventos que não vêm de quem foi
// calado (a saída de erro lida pela frente terminal durante uma espera).
void registraSempre(std::string_view tipo, std::string_view textoAnsi);

// Enquanto um destes vive, esta linha de execução não registra nada: quem já
// registrou o evento com o seu nome (a camada falante: "letra: a", "som: bip")
// cala o registro técnico de quem ela chama (o tocador).
class RegistroCalado {
public:
    RegistroCalado();
    ~RegistroCalado();
    RegistroCalado(const RegistroCalado&) = delete;
    RegistroCalado& operator=(const RegistroCalado&) = delete;
};

// O contrário, enquanto vive: quem espera calado despacha mensagens de outros
// (a mídia, a rede), e os eventos delas são registrados.
class RegistroLiberado {
public:
    RegistroLiberado();
    ~RegistroLiberado();
    RegistroLiberado(const RegistroLiberado&) = delete;
    RegistroLiberado& operator=(const RegistroLiberado&) = delete;

private:
    int antes_;
};
