// O lançador de programas do hospedeiro (ver processos.h), sobre posix_spawn.
#include "platform/processos/processos.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

constexpr const char* pathPadrao = "/usr/local/bin:/usr/bin:/bin";

void fecha(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) close(fd);
}

// Os três canos (fechados na execução do filho: ele só fica com as cópias).
bool criaCanos(int entrada[2], int saida[2], int erros[2]) {
    if (pipe2(entrada, O_CLOEXEC) != 0) return false;
    if (pipe2(saida, O_CLOEXEC) != 0) {
        fecha({entrada[0], entrada[1]});
        return false;
    }
    if (pipe2(erros, O_CLOEXEC) != 0) {
        fecha({entrada[0], entrada[1], saida[0], saida[1]});
        return false;
    }
    return true;
}

}  // namespace

pid_t iniciaProcesso(const PedidoProcesso& pedido, CanosProcesso* canos, int* erro) {
    int semErro;
    int& e = erro ? *erro : semErro;
    e = 0;
    const bool comCanos = pedido.entradas == EntradasProcesso::canos;
    if (comCanos && !canos) {
        e = EINVAL;
        return 0;
    }
    int pe[2] = {-1, -1}, ps[2] = {-1, -1}, pr[2] = {-1, -1};
    if (comCanos && !criaCanos(pe, ps, pr)) {
        e = errno;
        return 0;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(pedido.executavel.c_str()));
    for (const auto& a : pedido.argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    switch (pedido.entradas) {
        case EntradasProcesso::herdadas:
            break;
        case EntradasProcesso::entradaNula:
            posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
            break;
        case EntradasProcesso::nulas:
            for (int fd = 0; fd <= 2; ++fd)
                posix_spawn_file_actions_addopen(&acoes, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
            break;
        case EntradasProcesso::canos:
            posix_spawn_file_actions_adddup2(&acoes, pe[0], 0);
            posix_spawn_file_actions_adddup2(&acoes, ps[1], 1);
            posix_spawn_file_actions_adddup2(&acoes, pr[1], 2);
            posix_spawn_file_actions_addclosefrom_np(&acoes, 3);  // o programa não fica com arquivos nossos
            break;
    }
    if (!pedido.pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes, pedido.pasta.c_str());
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    if (pedido.sessaoPropria) posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    e = posix_spawn(&pid, pedido.executavel.c_str(), &acoes, &atributos, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
    if (comCanos) {
        fecha({pe[0], ps[1], pr[1]});  // as pontas do filho
        if (e != 0) fecha({pe[1], ps[0], pr[0]});
    }
    if (e != 0) return 0;
    if (comCanos) {
        *canos = {pe[1], ps[0], pr[0]};
        fcntl(canos->saida, F_SETFL, fcntl(canos->saida, F_GETFL) | O_NONBLOCK);
        fcntl(canos->erros, F_SETFL, fcntl(canos->erros, F_GETFL) | O_NONBLOCK);
    }
    return pid;
}

bool ehExecutavel(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

std::string procuraNoPath(const std::string& nomeUtf8) {
    const char* path = std::getenv("PATH");
    std::string p = path && *path ? path : pathPadrao;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        std::string pasta = p.substr(i, j - i);
        if (pasta.empty()) pasta = ".";
        std::string c = pasta + "/" + nomeUtf8;
        if (ehExecutavel(c)) return c;
        i = j + 1;
    }
    return {};
}
