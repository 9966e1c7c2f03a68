// A porta paralela pelo ppdev do Linux: abrir o dispositivo e tomá-lo
// (PPCLAIM) no modo compatível, com os dados como saída.
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/porta/porta.h"

namespace {

class PortaPpdev : public PortaParalela {
public:
    explicit PortaPpdev(std::string dispositivo) : dispositivo_(std::move(dispositivo)) {}
    ~PortaPpdev() override {
        if (fd_ < 0) return;
        if (tomada_) ioctl(fd_, PPRELEASE);
        close(fd_);
    }

    bool abre(std::string& erro) override {
        // sem espera: o caminho da configuração pode ser um cano
        fd_ = open(dispositivo_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return falha(erro);
        if (ioctl(fd_, PPCLAIM) != 0) return falha(erro);
        tomada_ = true;
        int modo = IEEE1284_MODE_COMPAT, direcao = 0;  // 0: os dados são saída
        if (ioctl(fd_, PPSETMODE, &modo) != 0 || ioctl(fd_, PPDATADIR, &direcao) != 0) return falha(erro);
        return true;
    }

    void escreveDados(uint8_t v) override { ioctl(fd_, PPWDATA, &v); }

    // O registrador de controle do ppdev só aceita as quatro linhas de saída;
    // o bit 0x20 pediria a inversão dos dados (a porta deixaria de mandar as
    // linhas da matriz).
    void escreveControle(uint8_t v) override {
        unsigned char c = v & 0x0F;
        ioctl(fd_, PPWCONTROL, &c);
    }

    uint8_t leStatus() override {
        unsigned char s = 0;
        ioctl(fd_, PPRSTATUS, &s);
        return s;
    }

private:
    bool falha(std::string& erro) {
        erro = std::strerror(errno);
        if (fd_ >= 0) {
            if (tomada_) ioctl(fd_, PPRELEASE);
            close(fd_);
        }
        fd_ = -1;
        tomada_ = false;
        return false;
    }

    std::string dispositivo_;
    int fd_ = -1;
    bool tomada_ = false;
};

}  // namespace

std::unique_ptr<PortaParalela> criaPortaPpdev(const std::string& dispositivo) {
    return std::make_unique<PortaPpdev>(dispositivo);
}
