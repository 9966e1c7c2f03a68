#!/usr/bin/env python3
"""Diretório de rádios de exemplo: serve as páginas de demo/site em 127.0.0.1.

Uma só porta atende HTTPS (a pesquisa) e HTTP simples (as páginas do player):
o primeiro byte da conexão diz se ela começa um aperto de mão TLS.

  servidor.py --pasta demo/site --certificado cert.pem --chave chave.pem [--porta 0]

Escreve a porta escolhida na saída padrão ("porta N") e atende até ser morto.
"""
import argparse
import os
import socket
import socketserver
import ssl
import sys
import urllib.parse


def arquivo_para(pasta, caminho):
    url = urllib.parse.urlsplit(caminho)
    partes = url.path.strip("/").split("/")
    if partes == ["busca"]:
        consulta = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        q = url.query.split("&")[0]
        q = q[2:] if q.startswith("q=") else ""
        nome = q
        pg = consulta.get("pg", [""])[0]
        if pg:
            nome += "&pg=" + pg
        return os.path.join(pasta, "busca", nome + ".html")
    if len(partes) == 2 and partes[0] == "play":
        return os.path.join(pasta, "play", partes[1] + ".html")
    return None


class Atendente(socketserver.BaseRequestHandler):
    def handle(self):
        conexao = self.request
        conexao.settimeout(20)
        try:
            primeiro = conexao.recv(1, socket.MSG_PEEK)
            if primeiro == b"\x16":
                conexao = self.server.contexto.wrap_socket(conexao, server_side=True)
            dados = b""
            while b"\r\n\r\n" not in dados and len(dados) < 65536:
                pedaco = conexao.recv(4096)
                if not pedaco:
                    break
                dados += pedaco
            linha = dados.split(b"\r\n", 1)[0].decode("latin-1")
            partes = linha.split(" ")
            arquivo = None
            if len(partes) >= 2 and partes[0] == "GET":
                arquivo = arquivo_para(self.server.pasta, partes[1])
            seguro = arquivo and os.path.realpath(arquivo).startswith(os.path.realpath(self.server.pasta) + os.sep)
            if seguro and os.path.isfile(arquivo):
                with open(arquivo, "rb") as f:
                    corpo = f.read()
                cabeca = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
            else:
                corpo = b"<html><body>Nada aqui.</body></html>\r\n"
                cabeca = "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n"
            cabeca += f"Content-Length: {len(corpo)}\r\nConnection: close\r\n\r\n"
            conexao.sendall(cabeca.encode("latin-1") + corpo)
        except (OSError, ssl.SSLError):
            pass
        finally:
            try:
                conexao.close()
            except OSError:
                pass


class Servidor(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--pasta", required=True)
    args.add_argument("--certificado", required=True)
    args.add_argument("--chave", required=True)
    args.add_argument("--porta", type=int, default=0)
    a = args.parse_args()
    servidor = Servidor(("127.0.0.1", a.porta), Atendente)
    servidor.pasta = os.path.abspath(a.pasta)
    servidor.contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    servidor.contexto.load_cert_chain(a.certificado, a.chave)
    print(f"porta {servidor.server_address[1]}", flush=True)
    try:
        servidor.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
