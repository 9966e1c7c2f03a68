// midiaListas: do endereço que o usuário deu (ANSI: http(s), caminho Windows
// de um arquivo, lista .m3u/.pls) às URIs que o playbin tenta, em ordem. As
// listas da rede são baixadas pelo nosso HTTP, calado e com prazo curto; as
// HLS vão ao playbin como vieram.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// O endereço sem brancos dos lados nem as aspas em volta.
std::string enderecoAparado(const std::string& enderecoAnsi);
// http:// ou https://, sem olhar a caixa.
bool ehRede(std::string_view endereco);
// O caminho do endereço termina em .m3u, .m3u8 ou .pls.
bool pareceLista(const std::string& endereco);
// O caminho do endereço termina em .m3u8 (a extensão das listas HLS).
bool ehM3u8(const std::string& endereco);

// A URI para o GStreamer e, para arquivos, o caminho no hospedeiro. Falso com
// o texto falável (ANSI) em erro: vazio, esquema não aceito, arquivo ausente.
bool uriDe(const std::string& enderecoAnsi, std::string& uri, std::string& caminho, std::string& erro);

// Entradas de uma lista, na ordem: M3U (linhas que não são comentário) ou PLS
// (FileN=). hls diz se é uma lista de partes de uma transmissão (#EXT-X-).
std::vector<std::string> entradasLista(const std::string& texto, bool& hls);

// Troca o endereço de uma lista (remota quando caminhoLocal é vazio) pelas
// URIs das suas entradas tocáveis, no máximo cinco; uma lista HLS (com
// #EXT-X-) fica a URI dela mesma, para o playbin. Falso com o erro (ANSI);
// vazio quando quem chamou desistiu do download (defineDesisteDownload). O
// download de uma lista tem 10 s para chegar inteiro e no máximo 256 KB.
bool resolveLista(const std::string& enderecoAnsi, const std::string& caminhoLocal, std::vector<std::string>& saida,
                  std::string& erro);

// Texto para o registro: endereços sem usuário e senha nem consulta, que
// podem levar segredos (a chave de ouvinte de uma rádio).
std::string semSegredos(const std::string& texto);
