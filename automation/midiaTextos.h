// midiaTextos: as mensagens faladas das falhas do tocador de mídia (UTF-8 no
// fonte; quem as entrega passa para ANSI).
#pragma once

namespace textosMidia {
inline constexpr const char* semConexao = "Não foi possível conectar à rádio.";
// Also spoken for statuses 404 and 410, besides a host name that was not found.
inline constexpr const char* naoEncontrada = "Endereço da rádio não encontrado.";
// Ends in a space because diagnosticaRadio appends the status and a full stop: 503 gives "A rádio
// respondeu com o erro 503."
inline constexpr const char* erroHttp = "A rádio respondeu com o erro ";
inline constexpr const char* semResposta = "A rádio não respondeu.";
inline constexpr const char* fechouSemResponder = "A rádio fechou a conexão sem responder.";
inline constexpr const char* redirecionaSemFim = "A rádio redireciona sem fim.";
inline constexpr const char* parou = "A transmissão parou de chegar.";
inline constexpr const char* semPlugin = "Formato de som não suportado.";
inline constexpr const char* naoEhSom = "O endereço não traz som.";
inline constexpr const char* hls = "Transmissão em partes (HLS) não suportada.";
// Given when the list was read but none of its entries became a URI.
inline constexpr const char* listaVazia = "A lista não tem nenhuma rádio tocável.";
inline constexpr const char* listaFalhou = "Não foi possível baixar a lista da rádio.";
inline constexpr const char* arquivoAusente = "Arquivo de som não encontrado.";
// Covers a path that is not a regular file and a local list that could not be read.
inline constexpr const char* arquivoInvalido = "O arquivo não pôde ser tocado.";
inline constexpr const char* enderecoInvalido = "Endereço de som inválido.";
inline constexpr const char* enderecoVazio = "Nenhum endereço para tocar.";
// One phrase for the three certificate and secure connection failures that diagnosticaRadio tells
// apart.
inline constexpr const char* seguranca = "A conexão segura com a rádio falhou.";
inline constexpr const char* decodificacao = "Erro ao tocar o som.";
inline constexpr const char* semTocador = "O tocador de mídia não está disponível.";
}  // namespace textosMidia
