"""O que os servidores HTTP locais têm em comum (o diretório de exemplo, a
imitação do diretório aberto e os sites dos testes): HTTPS e HTTP simples na
mesma porta de 127.0.0.1, o pedido lido até a linha em branco."""
import socket
import socketserver
import ssl


class ServidorLocal(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, atendente, certificado, chave, porta=0):
        super().__init__(("127.0.0.1", porta), atendente)
        self.contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.contexto.load_cert_chain(certificado, chave)

    def atende_ate_morrer(self):
        """Escreve "porta N" na saída padrão e atende até ser morto."""
        print(f"porta {self.server_address[1]}", flush=True)
        try:
            self.serve_forever()
        except KeyboardInterrupt:
            pass


class AtendenteHttp(socketserver.BaseRequestHandler):
    """Lê o pedido e o entrega a trata_pedido(conexao, dados); um erro de rede
    só encerra a conexão."""

    def handle(self):
        conexao = self.request
        conexao.settimeout(20)
        try:
            # o primeiro byte diz se a conexão começa um aperto de mão TLS
            if conexao.recv(1, socket.MSG_PEEK) == b"\x16":
                conexao = self.server.contexto.wrap_socket(conexao, server_side=True)
            dados = b""
            while b"\r\n\r\n" not in dados and len(dados) < 65536:
                pedaco = conexao.recv(4096)
                if not pedaco:
                    break
                dados += pedaco
            self.trata_pedido(conexao, dados)
        except (OSError, ssl.SSLError):
            pass
        finally:
            try:
                conexao.close()
            except OSError:
                pass

    def trata_pedido(self, conexao, dados):
        raise NotImplementedError
