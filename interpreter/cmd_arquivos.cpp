// Comandos de arquivos e pastas: ABRE, FECHA, as formas de canal de ESCREVE e
// LE, CHECA, REMOVE, RENOMEIA, REPLICA, TAMARQ, DIR e BUSCA. Todo caminho
// passa por caminhoHost; os arquivos são texto de 8 bits com linhas em CR LF.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "interpreter/canais.h"
#include "interpreter/interno.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

void erroArquivo(std::string_view texto, const std::string& nome = {}) {
    escreveLinhaFala(ansi(texto) + trecho(nome, maxNomeMostrado));
}

enum class Modo { leitura, acrescenta, cria };

// Abre sem esperar por um cano; para leitura só vale arquivo comum (pasta, cano
// ou dispositivo é tratado como arquivo que não existe). info recebe o fstat.
std::FILE* abreHost(const std::string& nomeAnsi, Modo modo, struct stat* info = nullptr) {
    return abreSemEsperar(caminhoHost(nomeAnsi), modo == Modo::leitura ? "rb" : modo == Modo::acrescenta ? "ab" : "wb",
                          info);
}

// Fecha o que o canal tiver aberto. Devolve 0, o erro de uma escrita que
// falhou antes ou o do próprio fechamento; fechamento recebe se foi ele.
int fechaCanal(Canal& c, bool* fechamento = nullptr) {
    int erro = 0;
    if (fechamento) *fechamento = false;
    if (c.aberto && c.ehConexao) {
        fechaConexao(c);
    } else if (c.arquivo) {
        errno = 0;
        bool fechou = std::fclose(c.arquivo) == 0;
        erro = c.erroEscrita;
        if (!fechou && !erro) {
            erro = errno ? errno : EIO;
            if (fechamento) *fechamento = true;
        }
    }
    c = Canal{};
    return erro;
}

bool cmdAbre(std::string& args) {
    bool acrescenta = tiraEComercial(args);
    int n = 0;
    std::string nome;
    if (!leCanal(args, n) || !leOperando(args, nome) || nome.empty()) {
        erroArquivo("Erro na abertura do arquivo ", nome);
        return false;
    }
    Canal& c = canal(n);
    fechaCanal(c);  // o arquivo anterior do canal não fica aberto
    std::FILE* f = nullptr;
    if (acrescenta) {
        f = abreHost(nome, Modo::acrescenta);
        if (!f) f = abreHost(nome, Modo::cria);
    } else {
        f = abreHost(nome, Modo::leitura);
    }
    if (!f) {
        erroArquivo("Erro na abertura do arquivo ", nome);
        return false;
    }
    c.aberto = true;
    c.ehConexao = false;
    c.arquivo = f;
    c.nome = nome;
    return true;
}

// FECHA #d [&]. Um arquivo que não foi gravado inteiro (disco cheio, erro
// do dispositivo) faz FECHA falhar dizendo qual; com "&" a falha fica só em
// CHECA (0 quando o arquivo foi gravado inteiro), para o script dizer o que
// falhou e seguir.
bool cmdFecha(std::string& args) {
    bool soStatus = tiraEComercial(args);
    int n = 0;
    if (!leCanal(args, n)) {
        erroArquivo("Erro no fechamento do arquivo");
        return false;
    }
    std::string nome = canal(n).nome;
    bool noFechamento = false;
    int erro = fechaCanal(canal(n), &noFechamento);
    if (soStatus) {
        E.codigoStatus = erro;
        return true;
    }
    if (erro == 0) return true;
    if (noFechamento) erroArquivo("Erro no fechamento do arquivo");
    else erroArquivo("Erro na escrita de arquivo ", nome);
    return false;
}

// ESCREVE #d operandos [&] (o texto inteiro dos argumentos).
bool escreveCanal(std::string& args) {
    E.codigoStatus = 0;
    bool semFimLinha = tiraEComercial(args);
    if (args.size() < 2 || args[0] != '#' || args[1] < '0' || args[1] > '9') {
        erroArquivo("Erro no processamento de arquivo");
        return false;
    }
    Canal& c = canal(args[1] - '0');
    args = apara(std::string_view(args).substr(2));
    std::string texto;
    if (!juntaOperandos(args, texto)) return false;
    if (!c.aberto) {
        erroArquivo("Erro no processamento de arquivo");
        return false;
    }
    if (c.ehConexao) {
        E.codigoStatus = escreveConexao(c, texto, semFimLinha) ? 0 : 1;
    } else if (c.erroEscrita) {
        // depois de uma escrita que falhou nada mais vai: o arquivo não fica com um buraco no meio
        E.codigoStatus = c.erroEscrita;
    } else {
        if (!semFimLinha) texto += "\r\n";
        errno = 0;
        bool ok = std::fwrite(texto.data(), 1, texto.size(), c.arquivo) == texto.size() && std::fflush(c.arquivo) == 0;
        if (!ok) c.erroEscrita = errno ? errno : EIO;
        E.codigoStatus = c.erroEscrita;
    }
    if (!args.empty()) return false;
    while (falando()) esperaMensagem();
    return true;
}

enum class Leitura { linha, fim, longa };

// Uma linha do arquivo até LF (um CR logo antes sai junto). Uma linha de mais
// de maxValor caracteres para a leitura ali: um arquivo sem fins de linha não
// enche a memória.
Leitura leLinhaArquivo(std::FILE* f, std::string& linha, int& erro) {
    linha.clear();
    erro = 0;
    int ch = getc_unlocked(f);
    if (ch == EOF) {
        erro = std::ferror(f) ? 1 : 0;
        return Leitura::fim;
    }
    while (ch != EOF && ch != '\n') {
        if (linha.size() > maxValor) return Leitura::longa;  // cabe ainda o CR do fim
        linha += static_cast<char>(ch);
        ch = getc_unlocked(f);
    }
    if (!linha.empty() && linha.back() == '\r' && ch == '\n') linha.pop_back();
    if (linha.size() > maxValor) return Leitura::longa;
    if (std::ferror(f)) erro = 1;
    return Leitura::linha;
}

// LE #d variável (chega com o "#" no começo).
bool leCanalVariavel(std::string& args) {
    int n = 0;
    if (!leCanal(args, n)) return false;
    if (args.empty()) {
        erroArquivo("Erro no processamento de arquivo");
        return false;
    }
    Variavel v;
    if (!leDestino(args, v)) return false;
    Canal& c = canal(n);
    std::string linha;
    if (!c.aberto) {
        E.codigoStatus = 1;  // canal fechado: como o fim do arquivo
    } else if (c.ehConexao) {
        E.codigoStatus = leConexao(c, linha) ? 0 : 1;
        if (E.codigoStatus) linha.clear();
    } else {
        int erro = 0;
        Leitura r = leLinhaArquivo(c.arquivo, linha, erro);
        if (r == Leitura::longa) {
            erroArquivo("Linha grande demais (mais de 16 MB) no arquivo ", c.nome);
            return false;
        }
        if (r == Leitura::fim) E.codigoStatus = erro ? erro : 1;
        else E.codigoStatus = erro;
    }
    atribui(v, std::move(linha));
    return true;
}

bool cmdChecaStatus(std::string& args) {
    Variavel v;
    if (!leDestino(args, v)) return false;
    atribui(v, inteiroParaTexto(E.codigoStatus));
    return true;
}

bool cmdRemove(std::string& args) {
    bool inofensivo = tiraEComercial(args);
    std::string nome;
    if (!leOperando(args, nome) || nome.empty()) return false;
    std::string host = caminhoHost(nome);
    // só arquivos: uma pasta vazia não some por REMOVE
    if (!host.empty() && ::unlink(host.c_str()) == 0) return true;
    if (inofensivo) return true;
    erroArquivo("Erro no apagamento do arquivo ", nome);
    return false;
}

bool cmdRenomeia(std::string& args) {
    bool inofensivo = tiraEComercial(args);
    std::string velho, novo;
    if (!leOperando(args, velho) || !leOperando(args, novo) || !args.empty()) return false;
    std::string de = caminhoHost(velho), para = caminhoHost(novo);
    bool ok = false;
    struct stat st;
    if (!de.empty() && !para.empty() && ::lstat(de.c_str(), &st) == 0) {
        if (para == de) {
            // só a caixa muda: o novo nome vai como foi escrito, na mesma pasta
            std::string nomeNovo = novo.substr(novo.find_last_of("\\/:") + 1), utf8 = ansiParaUtf8(nomeNovo);
            para = de.substr(0, de.find_last_of('/') + 1) + utf8;
            ok = !utf8.empty() && std::rename(de.c_str(), para.c_str()) == 0;
        } else {
            // como no Windows, um destino que existe não é substituído
            ok = ::lstat(para.c_str(), &st) != 0 && std::rename(de.c_str(), para.c_str()) == 0;
        }
    }
    return ok || inofensivo;
}

// Cabe no sistema de arquivos do destino? O que o destino já ocupa se libera
// ao ser substituído. Sem a resposta do sistema, não há como saber: cabe.
bool cabeNoDestino(const std::string& destinoHost, int64_t tamanho) {
    std::string pasta = destinoHost.substr(0, destinoHost.find_last_of('/') + 1);
    struct statvfs vfs;
    if (pasta.empty() || ::statvfs(pasta.c_str(), &vfs) != 0) return true;
    int64_t livre = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
    struct stat st;
    if (::stat(destinoHost.c_str(), &st) == 0 && S_ISREG(st.st_mode)) livre += st.st_size;
    return tamanho <= livre;
}

bool cmdReplica(std::string& args) {
    bool inofensivo = tiraEComercial(args);
    std::string origem, destino;
    if (!leOperando(args, origem) || !leOperando(args, destino) || !args.empty()) return false;
    struct stat infoOrigem, infoDestino;
    std::FILE* de = abreHost(origem, Modo::leitura, &infoOrigem);
    if (!de) return inofensivo;
    std::string hostDestino = caminhoHost(destino);
    // o destino que é a própria origem seria esvaziado antes da cópia
    if (hostDestino.empty() || (::stat(hostDestino.c_str(), &infoDestino) == 0 &&
                                infoDestino.st_dev == infoOrigem.st_dev && infoDestino.st_ino == infoOrigem.st_ino)) {
        std::fclose(de);
        return inofensivo;
    }
    // a cópia que não cabe não começa: o disco não fica cheio nem o destino pela metade
    if (!cabeNoDestino(hostDestino, infoOrigem.st_size)) {
        std::fclose(de);
        if (inofensivo) return true;
        erroArquivo("Erro na escrita de arquivo ", destino);
        return false;
    }
    std::FILE* para = abreHost(destino, Modo::cria);
    if (!para) {
        std::fclose(de);
        return inofensivo;
    }
    // copia o tamanho que a origem tinha ao ser aberta: um arquivo que cresce
    // sem parar não enche o disco
    static char bloco[30000];
    int64_t falta = infoOrigem.st_size;
    bool ok = true;
    while (falta > 0) {
        size_t pede = static_cast<size_t>(std::min<int64_t>(falta, sizeof bloco));
        size_t n = std::fread(bloco, 1, pede, de);
        if (n == 0 && std::ferror(de)) {
            if (!inofensivo) erroArquivo("Erro no processamento de arquivo ", origem);
            ok = inofensivo;
            break;
        }
        if (n > 0 && std::fwrite(bloco, 1, n, para) != n) {
            if (!inofensivo) erroArquivo("Erro na escrita de arquivo ", destino);
            ok = inofensivo;
            break;
        }
        if (n < pede) break;  // a origem encolheu: acabou antes
        falta -= static_cast<int64_t>(n);
    }
    std::fclose(de);
    if (std::fclose(para) != 0 && ok && !inofensivo) {
        // o último bloco só vai ao disco no fechamento
        erroArquivo("Erro na escrita de arquivo ", destino);
        ok = false;
    }
    return ok;
}

bool cmdTamArq(std::string& args) {
    std::string nome;
    Variavel v;
    if (!leOperando(args, nome) || !leDestino(args, v)) return false;
    std::string host = caminhoHost(nome);
    struct stat st;
    int64_t tamanho = -1;
    if (!host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) tamanho = st.st_size;
    atribui(v, inteiroParaTexto(tamanho));
    return true;
}

bool cmdDir(std::string& args) {
    bool inofensivo = tiraEComercial(args);
    std::string sub = maiusculas(std::string_view(args).substr(0, std::min<size_t>(args.size(), 7)));
    int tipo = sub.rfind("CRIA ", 0) == 0 ? 0 : sub.rfind("REMOVE ", 0) == 0 ? 1 : sub.rfind("TROCA ", 0) == 0 ? 2 : -1;
    if (tipo < 0) return false;
    args = apara(std::string_view(args).substr(args.find(' ')));
    std::string nome;
    if (!leOperando(args, nome) || !args.empty()) return false;
    std::string host = caminhoHost(nome);
    bool ok = false;
    if (tipo == 2) ok = trocaPasta(nome);
    else if (!host.empty()) ok = (tipo == 0 ? ::mkdir(host.c_str(), 0777) : ::rmdir(host.c_str())) == 0;
    if (ok || inofensivo) return true;
    erroArquivo("Erro no processamento do diretório ", nome);
    return false;
}

// --- BUSCA ----------------------------------------------------------------------------

struct Entrada {
    std::string nome;  // ANSI
    bool pasta = false;
    std::string chave;  // ordem: "." e ".." primeiro, depois sem distinção de caixa
};

struct Busca {
    bool ativa = false;
    bool pastas = false;  // busca de diretórios
    std::vector<Entrada> entradas;
    size_t proxima = 0;
} busca;

bool casaCuringa(std::string_view padrao, std::string_view nome) {
    // "*.*" do Windows também aceita nomes sem ponto
    if (padrao.size() >= 2 && padrao.substr(padrao.size() - 2) == ".*" &&
        nome.find('.') == std::string_view::npos && casaCuringa(padrao.substr(0, padrao.size() - 2), nome))
        return true;
    size_t p = 0, n = 0, estrela = std::string_view::npos, volta = 0;
    while (n < nome.size()) {
        if (p < padrao.size() && padrao[p] == '*') {
            estrela = p++;
            volta = n;
        } else if (p < padrao.size() &&
                   (padrao[p] == '?' || maiuscula(static_cast<unsigned char>(padrao[p])) ==
                                            maiuscula(static_cast<unsigned char>(nome[n])))) {
            ++p;
            ++n;
        } else if (estrela != std::string_view::npos) {
            p = estrela + 1;
            n = ++volta;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == '*') ++p;
    return p == padrao.size();
}

bool listaBusca(const std::string& padraoAnsi, bool pastas, std::vector<std::string>& nomes) {
    size_t barra = padraoAnsi.find_last_of("\\/");
    std::string pasta, mascara;
    if (barra == std::string::npos) {
        // "c:*.txt" é relativo à pasta atual daquele drive
        if (padraoAnsi.size() >= 2 && padraoAnsi[1] == ':') {
            pasta = padraoAnsi.substr(0, 2);
            mascara = padraoAnsi.substr(2);
        } else {
            mascara = padraoAnsi;
        }
        if (pasta.empty()) pasta = ".";
    } else {
        pasta = padraoAnsi.substr(0, barra + 1);
        mascara = padraoAnsi.substr(barra + 1);
    }
    nomes.clear();
    // um nome sem curingas acha o que foi gravado com ele (encurtado, sem pontos no fim)
    if (mascara.find_first_of("*?") == std::string::npos && mascara != "." && mascara != "..") {
        std::string ansi;
        if (utf8ParaAnsi(nomeNoDisco(mascara), ansi)) mascara = ansi;
    }
    if (mascara.empty()) return false;
    std::string host = caminhoHost(pasta);
    if (host.empty()) return false;
    DIR* d = ::opendir(host.c_str());
    if (!d) return false;
    std::vector<Entrada> lista;
    while (dirent* e = ::readdir(d)) {
        std::string nomeAnsi;
        if (!utf8ParaAnsi(e->d_name, nomeAnsi)) nomeAnsi = e->d_name;
        bool ponto = nomeAnsi == "." || nomeAnsi == "..";
        if (!ponto && nomeAnsi[0] == '.') continue;  // arquivos ocultos
        if (!casaCuringa(mascara, nomeAnsi)) continue;
        bool ehPasta = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            std::string completo = host + "/" + e->d_name;
            if (::stat(completo.c_str(), &st) != 0) continue;
            ehPasta = S_ISDIR(st.st_mode);
            if (!ehPasta && !S_ISREG(st.st_mode)) continue;
        } else if (!ehPasta && e->d_type != DT_REG) {
            continue;  // dispositivos, canos: arquivos de sistema
        }
        if (ehPasta && !pastas) continue;
        std::string chave = nomeAnsi == "." ? std::string(1, '\0') : nomeAnsi == ".." ? std::string(1, '\1') : maiusculas(nomeAnsi);
        lista.push_back({std::move(nomeAnsi), ehPasta, std::move(chave)});
    }
    ::closedir(d);
    // "." e ".." primeiro, depois em ordem alfabética sem distinção de caixa
    std::sort(lista.begin(), lista.end(), [](const Entrada& a, const Entrada& b) {
        return a.chave != b.chave ? a.chave < b.chave : a.nome < b.nome;
    });
    busca = Busca{true, pastas, std::move(lista), 0};
    for (const Entrada& e : busca.entradas) nomes.push_back(e.nome);
    return !nomes.empty();
}

void terminaBusca() { busca = Busca{}; }

bool cmdBusca(std::string& args) {
    Variavel v;
    if (!leDestino(args, v)) return false;
    bool pastas = false;
    if (maiusculas(std::string_view(args).substr(0, std::min<size_t>(3, args.size()))) == "DIR") {
        pastas = true;
        args = apara(std::string_view(args).substr(std::min<size_t>(4, args.size())));
    }
    std::string inicio = maiusculas(std::string_view(args).substr(0, std::min<size_t>(7, args.size())));
    if (inicio.rfind("FIM", 0) == 0) {
        terminaBusca();
        return true;
    }
    std::string valor;
    if (inicio == "PROXIMO" || inicio == ansi("PRÓXIMO")) {
        if (!apara(std::string_view(args).substr(7)).empty()) return false;
        bool achou = false;
        while (busca.ativa && busca.proxima < busca.entradas.size()) {
            const Entrada& e = busca.entradas[busca.proxima++];
            if (e.pasta == busca.pastas) {
                valor = e.nome;
                achou = true;
                break;
            }
        }
        if (!achou) terminaBusca();
    } else if (!args.empty()) {
        std::string padrao;
        if (!leOperando(args, padrao) || !args.empty()) return false;
        std::vector<std::string> nomes;
        terminaBusca();
        if (listaBusca(padrao, pastas, nomes)) {
            valor = nomes[0];
            busca.proxima = 1;
        } else {
            terminaBusca();
        }
    } else {
        valor = pastaAtual();
    }
    atribui(v, apara(valor));
    return true;
}

}  // namespace

void registraComandosArquivos() {
    registraComando("ABRE", cmdAbre);
    registraComando("FECHA", cmdFecha);
    registraComando("CHECA", cmdChecaStatus);
    registraComando("REMOVE", cmdRemove);
    registraComando("RENOMEIA", cmdRenomeia);
    registraComando("REPLICA", cmdReplica);
    registraComando("TAMARQ", cmdTamArq);
    registraComando("DIR", cmdDir);
    registraComando("BUSCA", cmdBusca);
    registraFormaCanal("ESCREVE", escreveCanal);
    registraFormaCanal("LE", leCanalVariavel);
    registraReinicio(terminaBusca);
}

}  // namespace rx
