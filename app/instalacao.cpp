#include "app/instalacao.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "interpreter/rxplus.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "speech/ovconfig.h"

namespace {

// Mostra um relatório: o lugar do editor de textos da família, chamado como
// "redato.exe /L ARQUIVO". O arquivo (Windows-1252) vai numa cópia em UTF-8
// para o programa de SINTONIZA_LEITOR, ou para o visualizador da área de
// trabalho (janela), ou para o paginador ($PAGER, senão less) no terminal.
const char* const mostrador = R"(#!/bin/sh
arquivo=""
for a in "$@"; do
  case "$a" in
    /[Ll]) ;;
    *) arquivo="$a" ;;
  esac
done
if [ ! -f "$arquivo" ]; then
  echo "redato: arquivo não encontrado: $arquivo" >&2
  exit 1
fi
copia=$(mktemp "${TMPDIR:-/tmp}/sintoniza-relatorio-XXXXXX.txt") || exit 1
if ! iconv -f WINDOWS-1252 -t UTF-8 "$arquivo" > "$copia" 2>/dev/null; then
  cp "$arquivo" "$copia"
fi
sed -i 's/\r$//' "$copia"
if [ -n "$SINTONIZA_LEITOR" ]; then
  exec sh -c "$SINTONIZA_LEITOR \"\$1\"" leitor "$copia"
fi
if [ "$SINTONIZA_CONSOLE" = janela ]; then
  exec xdg-open "$copia"
fi
exec ${PAGER:-less} "$copia"
)";

bool existe(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

void criaPasta(const char* caminhoWin) {
    std::string h = caminhoHost(caminhoWin);
    if (!h.empty() && !existe(h)) mkdir(h.c_str(), 0755);
}

// A pasta de dados instalada ao lado do programa (o kit de voz e os avisos).
std::string pastaDados() {
    const char* d = std::getenv("SINTONIZA_DADOS");
    if (d && *d) return d;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<size_t>(n));
    std::string pasta = exe.substr(0, exe.find_last_of('/'));
    // construção: build/app/sintoniza -> build/c ; instalação: bin/ -> share/sintoniza/c
    for (const char* rel : {"/../c", "/../share/sintoniza/c"})
        if (existe(pasta + rel)) return pasta + rel;
    return {};
}

void copiaArquivo(const std::string& de, const std::string& para) {
    std::FILE* e = std::fopen(de.c_str(), "rb");
    if (!e) return;
    std::FILE* s = std::fopen(para.c_str(), "wb");
    if (s) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, e)) > 0) std::fwrite(buf, 1, n, s);
        std::fclose(s);
    }
    std::fclose(e);
}

}  // namespace

void preparaDriveC() {
    for (const char* p : {"C:\\sintoniza", "C:\\sintoniza\\som", "C:\\sintoniza\\temp", "C:\\sintoniza\\m3u", "C:\\ovbase"})
        criaPasta(p);
    std::string redato = caminhoHost("C:\\ovbase\\redato.exe");
    if (!existe(redato)) {
        if (std::FILE* f = std::fopen(redato.c_str(), "w")) {
            std::fputs(mostrador, f);
            std::fclose(f);
            chmod(redato.c_str(), 0755);
        }
    }
    // avisos gravados do aplicativo, quando o kit de voz os traz
    std::string dados = pastaDados();
    if (dados.empty()) return;
    std::string origem = dados + "/sintoniza/som";
    std::string destino = caminhoHost("C:\\sintoniza\\som");
    const char* nomes[] = {"sintonizador_versao", "entre_com_os_dados_para_a_pesquisa_de_radios", "ate_logo",
                           "aguarde", "erro_ao_realizar_a_pesquisa_verifique_sua_conexao_com_a_internet",
                           "nenhum_resultado_foi_encontrado", "numero_de_resultados_encontrados",
                           "aguarde_o_processamento_das_informacoes", "pronto",
                           "deseja_gerar_m3u_das_radios_encontradas", "ok", "mostrando_resultado"};
    for (const char* n : nomes) {
        std::string de = origem + "/" + n + ".wav", para = destino + "/" + n + ".wav";
        if (existe(de) && !existe(para)) copiaArquivo(de, para);
    }
}

void entregaConfiguracoes() {
    atribui(variavelNomeada("SITE"), leConfig("SINTONIZA", "SITE"));
    atribui(variavelNomeada("DOMINIO"), leConfig("SINTONIZA", "DOMINIO"));
    std::string leitor = leConfig("SINTONIZA", "LEITOR");
    if (!leitor.empty()) setenv("SINTONIZA_LEITOR", ansiParaUtf8(leitor).c_str(), 1);
}
