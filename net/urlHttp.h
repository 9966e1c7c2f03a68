// urlHttp: os endereços que o download entende (esquema, host, porta,
// caminho), o Location resolvido, o texto que pode ir num pedido e a
// codificação de uma consulta (o comando HTTP).
#pragma once
#include <string>
#include <string_view>

// Letras, dígitos e "-._~" passam; o resto vira "%" e dois dígitos hexadecimais.
std::string codificaUrl(std::string_view texto);

struct tUrlHttp {
    bool seguro = false;
    std::string host;     // sem a porta
    std::string porta;    // vazia: a do esquema
    std::string caminho;  // começa com "/", com a consulta, sem o fragmento
};
// Falso sem host, ou com um esquema que não é http nem https (sem esquema vale http).
bool analisaUrl(const std::string& url, tUrlHttp& saida);
bool esquemaAceito(const std::string& url);
// Endereço de um Location, relativo ou não, resolvido contra o endereço atual.
std::string resolveLocal(const std::string& base, const std::string& local);
// Texto que pode ir numa linha de pedido ou cabeçalho (sem controles; a URL também sem brancos).
bool urlAceitavel(std::string_view url);
bool valorCabecalhoAceitavel(std::string_view valor);
