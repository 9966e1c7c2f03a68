#!/usr/bin/env python3
"""Rádio de teste em 127.0.0.1: transmissões sem fim, listas e falhas.

  servidor_midia.py MP3 OGG [VIDA_S [CERTIFICADO CHAVE]]

Escreve "porta N" na saída padrão e atende até o fim da vida (300 s) ou até
ser morto. Com certificado e chave, atende também HTTPS noutra porta e
escreve "porta_tls M".

  /radio.mp3        MP3 sem fim (repete o arquivo) no ritmo de uma rádio; com
                    "Icy-MetaData: 1" leva os títulos ICY "Faixa 1", "Faixa 2"...
  /radio.ogg        Ogg Vorbis sem fim no ritmo do som: o arquivo repetido, cada
                    vez com um número de série novo, como as faixas de uma
                    rádio (Ogg encadeado)
  /lista.m3u        M3U com /radio.mp3;  /lista.pls  PLS com /radio.ogg
  /lista-ruim.m3u   a primeira entrada dá 404, a segunda é /radio.mp3
  /lista-vazia.m3u  só comentários
  /lista            M3U sem extensão no endereço (tipo audio/x-mpegurl)
  /pagina           uma página HTML
  /mudo             manda o começo da transmissão e se cala (conexão aberta)
  /calado           aceita a conexão e nunca responde
  /fecha            fecha a conexão sem responder nada
  /laco             redireciona para si mesmo, sem fim
  /lista-pingada.m3u  M3U mandada a um byte por segundo
  /titulo-sujo.mp3  /radio.mp3 com títulos ICY cheios de caracteres de controle
  qualquer outro    404
"""
import socket
import ssl
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MP3, OGG = sys.argv[1], sys.argv[2]
VIDA = float(sys.argv[3]) if len(sys.argv) > 3 else 300
METAINT = 4096
FOLGA = 1.0  # segundos mandados de uma vez no começo, como uma rádio


def taxa_mp3(dados):
    """Bytes por segundo de um MP3 de taxa constante (pelo primeiro quadro)."""
    taxas = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    i = dados.find(b"\xff\xfb")
    if i < 0:
        return 16000
    return taxas[dados[i + 2] >> 4] * 1000 // 8 or 16000


def paginas_ogg(dados):
    """As páginas de um Ogg: (início, tamanho) de cada uma."""
    i = 0
    while i + 27 <= len(dados) and dados[i:i + 4] == b"OggS":
        segmentos = dados[i + 26]
        tamanho = 27 + segmentos + sum(dados[i + 27:i + 27 + segmentos])
        yield i, tamanho
        i += tamanho


TABELA_CRC = []
for _i in range(256):
    _r = _i << 24
    for _ in range(8):
        _r = ((_r << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if _r & 0x80000000 else (_r << 1) & 0xFFFFFFFF
    TABELA_CRC.append(_r)


def crc_ogg(pagina):
    crc = 0
    for b in pagina:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ TABELA_CRC[((crc >> 24) ^ b) & 0xFF]
    return crc


def ogg_com_serie(dados, serie):
    """O mesmo Ogg com outro número de série (e o CRC de cada página refeito)."""
    novo = bytearray(dados)
    for i, tamanho in paginas_ogg(dados):
        novo[i + 14:i + 18] = struct.pack("<I", serie)
        novo[i + 22:i + 26] = b"\0\0\0\0"
        novo[i + 22:i + 26] = struct.pack("<I", crc_ogg(novo[i:i + tamanho]))
    return bytes(novo)


def taxa_ogg(dados):
    """Bytes por segundo de um Ogg Vorbis: a última posição pela taxa do cabeçalho."""
    ultimo = None
    for i, tamanho in paginas_ogg(dados):
        ultimo = i
    corpo = 27 + (dados[26] if len(dados) > 26 else 0)
    if ultimo is None or dados[corpo:corpo + 7] != b"\x01vorbis":
        return 12000
    amostras = struct.unpack("<q", dados[ultimo + 6:ultimo + 14])[0]
    hz = struct.unpack("<I", dados[corpo + 12:corpo + 16])[0]
    return max(1, int(len(dados) * hz / amostras)) if amostras > 0 and hz > 0 else 12000


class Atendente(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *a):
        pass

    def cabecalhos(self, tipo, extras=()):
        self.send_response(200)
        self.send_header("Content-Type", tipo)
        for k, v in extras:
            self.send_header(k, v)
        self.end_headers()

    def fluxo(self, caminho, tipo, icy, para_depois=None, titulo="Faixa %d"):
        original = open(caminho, "rb").read()
        ogg = tipo == "application/ogg" and original.startswith(b"OggS")
        taxa = taxa_mp3(original) if tipo == "audio/mpeg" else taxa_ogg(original) if ogg else 12000
        vez = 0
        dados = ogg_com_serie(original, 0x5A000000) if ogg else original
        extras = [("icy-name", "Radio de Teste")]
        if icy:
            extras.append(("icy-metaint", str(METAINT)))
        self.cabecalhos(tipo, extras)
        pos, conta, faixa, t0, enviado = 0, 0, 0, time.time(), 0
        try:
            while time.time() < self.server.fim:
                if pos >= len(dados):
                    pos = 0
                    if ogg:
                        vez += 1
                        dados = ogg_com_serie(original, 0x5A000000 + vez)
                bloco = dados[pos:pos + 2048]
                pos += len(bloco)
                if icy:
                    falta = METAINT - conta
                    if len(bloco) >= falta:
                        faixa += 1
                        meta = ("StreamTitle='" + titulo % faixa + "';").encode()
                        meta += b"\0" * ((16 - len(meta) % 16) % 16)
                        bloco = bloco[:falta] + bytes([len(meta) // 16]) + meta + bloco[falta:]
                        conta = len(bloco) - falta - 1 - len(meta)
                    else:
                        conta += len(bloco)
                self.wfile.write(bloco)
                enviado += len(bloco)
                if para_depois is not None and enviado >= para_depois:
                    time.sleep(self.server.fim - time.time())
                    return
                espera = t0 + enviado / taxa - time.time() - FOLGA
                if espera > 0:
                    time.sleep(espera)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def texto(self, corpo, tipo):
        corpo = corpo.encode()
        self.send_response(200)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

    def do_GET(self):
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        icy = self.headers.get("Icy-MetaData") == "1"
        caminho = self.path
        if caminho == "/radio.mp3":
            return self.fluxo(MP3, "audio/mpeg", icy)
        if caminho == "/radio.ogg":
            return self.fluxo(OGG, "application/ogg", False)
        if caminho == "/mudo":
            return self.fluxo(MP3, "audio/mpeg", False, para_depois=24000)
        if caminho == "/calado":
            time.sleep(max(0, self.server.fim - time.time()))
            return
        if caminho == "/fecha":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if caminho == "/laco":
            self.send_response(302)
            self.send_header("Location", base + "/laco")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if caminho == "/lista-pingada.m3u":
            self.send_response(200)
            self.send_header("Content-Type", "audio/x-mpegurl")
            self.end_headers()
            try:
                for b in ("#EXTM3U\n%s/radio.mp3\n" % base).encode():
                    self.wfile.write(bytes([b]))
                    self.wfile.flush()
                    time.sleep(1)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if caminho == "/titulo-sujo.mp3":
            return self.fluxo(MP3, "audio/mpeg", icy, titulo="\x01Faixa\t%d\x1b[2J\x7f fim")
        if caminho == "/lista.m3u":
            return self.texto("#EXTM3U\n#EXTINF:-1,Radio de Teste\n%s/radio.mp3\n" % base, "audio/x-mpegurl")
        if caminho == "/lista":
            return self.texto("#EXTM3U\r\n%s/radio.mp3\r\n" % base, "audio/x-mpegurl")
        if caminho == "/lista.pls":
            return self.texto("[playlist]\nNumberOfEntries=1\nFile1=%s/radio.ogg\nTitle1=Radio\nVersion=2\n" % base,
                              "audio/x-scpls")
        if caminho == "/lista-ruim.m3u":
            return self.texto("%s/nao-existe.mp3\n%s/radio.mp3\n" % (base, base), "audio/x-mpegurl")
        if caminho == "/lista-vazia.m3u":
            return self.texto("#EXTM3U\n# nada aqui\n", "audio/x-mpegurl")
        if caminho == "/pagina":
            return self.texto("<html><body><p>Isto não é som.</p>" + "x" * 4000 + "</body></html>\n",
                              "text/html")
        self.send_error(404)


class Servidor(ThreadingHTTPServer):
    daemon_threads = True


class ServidorTls(Servidor):
    def get_request(self):
        conexao, endereco = self.socket.accept()
        conexao.settimeout(10)
        try:
            seguro = self.contexto.wrap_socket(conexao, server_side=True)
            seguro.settimeout(None)
            return seguro, endereco
        except (OSError, ssl.SSLError):
            conexao.close()
            raise OSError("aperto de mão recusado")


def main():
    srv = Servidor(("127.0.0.1", 0), Atendente)
    srv.fim = time.time() + VIDA
    threading.Timer(VIDA, srv.shutdown).start()
    print("porta %d" % srv.server_address[1], flush=True)
    if len(sys.argv) > 5:
        tls = ServidorTls(("127.0.0.1", 0), Atendente)
        tls.fim = srv.fim
        tls.contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.contexto.load_cert_chain(sys.argv[4], sys.argv[5])
        threading.Timer(VIDA, tls.shutdown).start()
        threading.Thread(target=tls.serve_forever, daemon=True).start()
        print("porta_tls %d" % tls.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
