#!/usr/bin/env python3
"""Diretório de rádios de exemplo: serve as páginas de demo/site em 127.0.0.1.

Uma só porta atende HTTPS (a pesquisa) e HTTP simples (as páginas do player e
as transmissões): o primeiro byte da conexão diz se ela começa um aperto de
mão TLS.

  servidor.py --pasta demo/site --certificado cert.pem --chave chave.pem [--porta 0]

Escreve a porta escolhida na saída padrão ("porta N") e atende até ser morto.

A pesquisa responde a qualquer texto, como um diretório de verdade: sem
distinguir maiúsculas nem acentos ("Forró" acha o mesmo que "forro"), e com
uma página de zero resultados quando nada combina.

Cada rádio de exemplo tem a sua transmissão em /fluxo/NOME: o nome da rádio
falado pelo espeak-ng sobre um tom, em MP3 (ou Ogg), repetido sem fim no
ritmo de uma rádio. É feita na primeira vez que alguém a pede. As páginas do
player apontam para ela: "{SERVIDOR}" vira o endereço deste servidor. As
rádios HLS do diretório aberto de exemplo tocam de /hls/NOME.m3u8: o mesmo som
repetido por 10 minutos, em partes MPEG-TS de 2 s com AAC.
"""
import argparse
import atexit
import hashlib
import html
import importlib.util
import io
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
import urllib.parse
import wave

from http_local import AtendenteHttp, ServidorLocal

MARCA_SERVIDOR = b"{SERVIDOR}"
TAXA = 22050
FOLGA = 1.0        # segundos de som mandados de uma vez no começo da transmissão
METAINT = 8192     # bytes de som entre os títulos ICY


def carrega_gerador():
    """O gerador do site (as rádios e o modelo das páginas de pesquisa)."""
    caminho = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gera-site.py")
    origem = importlib.util.spec_from_file_location("gera_site", caminho)
    modulo = importlib.util.module_from_spec(origem)
    origem.loader.exec_module(modulo)
    return modulo


def estacoes_do_diretorio_aberto():
    """As rádios da imitação do diretório aberto (demo/diretorio.json) que têm transmissão."""
    caminho = os.path.join(os.path.dirname(os.path.abspath(__file__)), "diretorio.json")
    with open(caminho, encoding="utf-8") as f:
        lista = json.load(f)
    return [{"slug": e["url"].rsplit("/", 1)[1].removesuffix(".m3u8"), "nome": e["name"],
             "cidade": e["state"] or e["country"], "fonte": "sim"}
            for e in lista if e["url"]]


GERADOR = carrega_gerador()
ESTACOES = {e["slug"]: e for lista in GERADOR.PESQUISAS.values() for e in lista}
# as rádios do diretório aberto de exemplo tocam daqui também
ESTACOES.update({e["slug"]: e for e in estacoes_do_diretorio_aberto() if e["slug"] not in ESTACOES})


# --- pesquisa ---------------------------------------------------------------------------

def texto_da_consulta(q):
    """O texto pesquisado: %XX em UTF-8 (ou Latin-1, de um programa antigo), "+" é branco."""
    try:
        return urllib.parse.unquote_plus(q, encoding="utf-8", errors="strict")
    except UnicodeDecodeError:
        return urllib.parse.unquote_plus(q, encoding="latin-1")


def chave_da_consulta(texto):
    """Forma de comparar: sem acentos, minúsculas, brancos únicos viram "+"."""
    sem_acentos = "".join(c for c in unicodedata.normalize("NFD", texto) if unicodedata.category(c) != "Mn")
    palavras = sem_acentos.lower().split()
    chave = "+".join(palavras)
    return chave if re.fullmatch(r"[a-z0-9+-]+", chave) else ""


def pagina_busca(pasta, consulta):
    """Corpo da página de resultados pedida, ou a de zero resultados."""
    partes = consulta.split("&")
    q = partes[0][2:] if partes[0].startswith("q=") else ""
    parametros = urllib.parse.parse_qs(consulta, keep_blank_values=True)
    pg = parametros.get("pg", [""])[0]
    texto = texto_da_consulta(q)
    chave = chave_da_consulta(texto)
    if chave and re.fullmatch(r"[0-9]*", pg):
        nome = chave + ("&pg=" + pg if pg else "")
        arquivo = os.path.join(pasta, "busca", nome + ".html")
        if os.path.isfile(arquivo):
            with open(arquivo, "rb") as f:
                return f.read()
    visivel = html.escape("".join(c for c in texto.strip() if c.isprintable()))
    return GERADOR.pagina_busca(visivel, [], 0).replace("\n", "\r\n").encode("utf-8")


# --- transmissões ------------------------------------------------------------------------

def fala(texto):
    """Amostras de 16 bits a 22050 Hz do texto falado (vazio sem espeak-ng)."""
    try:
        r = subprocess.run(["espeak-ng", "-v", "pt-br", "-s", "150", "--stdout", texto], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=30, check=True)
        with wave.open(io.BytesIO(r.stdout)) as w:
            if w.getsampwidth() != 2 or w.getnchannels() != 1:
                return []
            bruto = w.readframes(w.getnframes())
            taxa = w.getframerate()
    except (OSError, subprocess.SubprocessError, wave.Error, EOFError):
        return []
    amostras = struct.unpack("<%dh" % (len(bruto) // 2), bruto)
    if taxa == TAXA:
        return list(amostras)
    # reamostra (o espeak-ng fala a 22050; outra taxa só por garantia)
    n = int(len(amostras) * TAXA / taxa)
    return [amostras[min(len(amostras) - 1, int(i * taxa / TAXA))] for i in range(n)]


def som_da_estacao(slug, nome, cidade):
    """WAV (bytes) do nome falado sobre um tom suave, com folga de tom no fim."""
    voz = fala(f"{nome}. {cidade}. Rádio de exemplo do Sintoniza.")
    semente = int(hashlib.sha1(slug.encode()).hexdigest(), 16)
    f1 = 196.0 * 2 ** ((semente % 7) / 12)   # um acorde diferente por rádio
    f2 = f1 * 1.5
    total = len(voz) + int(1.5 * TAXA)
    amostras = bytearray()
    for i in range(total):
        t = i / TAXA
        tom = 1800 * math.sin(2 * math.pi * f1 * t) + 1000 * math.sin(2 * math.pi * f2 * t)
        v = (voz[i] if i < len(voz) else 0) + tom
        amostras += struct.pack("<h", max(-32768, min(32767, int(v))))
    saida = io.BytesIO()
    with wave.open(saida, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TAXA)
        w.writeframes(bytes(amostras))
    return saida.getvalue()


def codifica(wav):
    """(bytes, tipo) do som comprimido pelo gst-launch: MP3, ou Ogg sem o codificador MP3."""
    saidas = (("lamemp3enc target=bitrate bitrate=64 cbr=true", "audio/mpeg"),
              ("vorbisenc ! oggmux", "application/ogg"))
    for codificador, tipo in saidas:
        try:
            r = subprocess.run(["gst-launch-1.0", "-q", "fdsrc", "fd=0", "!", "wavparse", "!", "audioconvert", "!",
                                "audioresample", "!"] + codificador.split() + ["!", "fdsink", "fd=1"], input=wav,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        except (OSError, subprocess.SubprocessError):
            return None
        if r.returncode == 0 and len(r.stdout) > 1000:
            return r.stdout, tipo
    return None


MINUTOS_HLS = 10   # as rádios HLS de exemplo tocam esse tanto e terminam (a lista tem #EXT-X-ENDLIST)


def pedacos_hls(wav, pasta, slug):
    """As partes (MPEG-TS com AAC, 2 s cada) e a lista de uma rádio HLS, do som repetido por MINUTOS_HLS."""
    with wave.open(io.BytesIO(wav)) as w:
        quadros = w.readframes(w.getnframes())
        taxa = w.getframerate()
    vezes = max(1, int(MINUTOS_HLS * 60 * taxa * 2 / max(1, len(quadros))) + 1)
    saida = io.BytesIO()
    with wave.open(saida, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(taxa)
        w.writeframes(quadros * vezes)
    lista = os.path.join(pasta, slug + ".m3u8")
    try:
        subprocess.run(["gst-launch-1.0", "-q", "fdsrc", "fd=0", "!", "wavparse", "!", "audioconvert", "!",
                        "audioresample", "!", "avenc_aac", "bitrate=64000", "!", "aacparse", "!", "hlssink2",
                        "location=" + os.path.join(pasta, slug + "-%05d.ts"), "playlist-location=" + lista,
                        "target-duration=2", "playlist-length=0", "max-files=0"],
                       input=saida.getvalue(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    except (OSError, subprocess.SubprocessError):
        return None
    return lista if os.path.isfile(lista) else None


class Transmissoes:
    """Os sons das rádios, feitos na primeira vez e guardados em memória (as
    partes das rádios HLS, numa pasta temporária apagada no fim)."""

    def __init__(self):
        self.trava = threading.Lock()
        self.travas = {}
        self.prontas = {}
        self.pasta_hls = tempfile.mkdtemp(prefix="sintoniza-demo-hls-")
        atexit.register(shutil.rmtree, self.pasta_hls, True)

    def lista_hls(self, slug):
        """O caminho da lista .m3u8 da rádio (feita na primeira vez), ou None."""
        if slug not in ESTACOES or ESTACOES[slug]["fonte"] in (None, "AUSENTE"):
            return None
        with self.trava:
            trava = self.travas.setdefault("hls:" + slug, threading.Lock())
        with trava:
            chave = "hls:" + slug
            if chave not in self.prontas:
                e = ESTACOES[slug]
                self.prontas[chave] = pedacos_hls(som_da_estacao(slug, e["nome"], e["cidade"]), self.pasta_hls, slug)
            return self.prontas[chave]

    def pega(self, slug):
        if slug not in ESTACOES or ESTACOES[slug]["fonte"] in (None, "AUSENTE"):
            return None
        with self.trava:
            trava = self.travas.setdefault(slug, threading.Lock())
        with trava:
            if slug not in self.prontas:
                e = ESTACOES[slug]
                self.prontas[slug] = codifica(som_da_estacao(slug, e["nome"], e["cidade"]))
            return self.prontas[slug]


def icy(titulo):
    meta = ("StreamTitle='%s';" % titulo.replace("'", "")).encode("utf-8")
    meta += b"\0" * ((16 - len(meta) % 16) % 16)
    return bytes([len(meta) // 16]) + meta


def transmite(conexao, estacao, dados, tipo, pede_icy):
    """Manda o som sem fim, no ritmo da taxa dele (64 kbit/s), com títulos ICY se pedidos."""
    cabeca = ("HTTP/1.0 200 OK\r\nContent-Type: %s\r\nicy-name: %s\r\nCache-Control: no-cache\r\n" %
              (tipo, estacao["nome"]))
    if pede_icy:
        cabeca += "icy-metaint: %d\r\n" % METAINT
    conexao.sendall(cabeca.encode("utf-8") + b"\r\n")
    taxa = 8000
    titulo = icy("%s - programa de exemplo" % estacao["nome"])
    pos, conta, enviado, t0 = 0, 0, 0, time.time()
    while True:
        bloco = dados[pos:pos + 2048]
        pos = (pos + len(bloco)) % len(dados)
        if pede_icy and conta + len(bloco) >= METAINT:
            falta = METAINT - conta
            bloco = bloco[:falta] + titulo + bloco[falta:]
            conta = len(bloco) - falta - (bloco[falta] * 16 + 1)
        else:
            conta += len(bloco)
        conexao.sendall(bloco)
        enviado += len(bloco)
        espera = t0 + enviado / taxa - time.time() - FOLGA
        if espera > 0:
            time.sleep(espera)


# --- conexões ----------------------------------------------------------------------------

class Atendente(AtendenteHttp):
    def trata_pedido(self, conexao, dados):
        linhas = dados.split(b"\r\n")
        partes = linhas[0].decode("latin-1").split(" ")
        cabecalhos = {l.split(b":", 1)[0].strip().lower(): l.split(b":", 1)[1].strip()
                      for l in linhas[1:] if b":" in l}
        if len(partes) >= 2 and partes[0] == "GET":
            self.atende(conexao, partes[1], cabecalhos)
        else:
            self.responde(conexao, None)

    def atende(self, conexao, caminho, cabecalhos):
        pasta = self.server.pasta
        url = urllib.parse.urlsplit(caminho)
        partes = url.path.strip("/").split("/")
        if partes == ["busca"]:
            return self.responde(conexao, pagina_busca(pasta, url.query))
        if len(partes) == 2 and partes[0] == "play" and re.fullmatch(r"[a-z0-9-]+", partes[1]):
            arquivo = os.path.join(pasta, "play", partes[1] + ".html")
            if os.path.isfile(arquivo):
                with open(arquivo, "rb") as f:
                    corpo = f.read()
                endereco = "http://127.0.0.1:%d" % self.server.server_address[1]
                return self.responde(conexao, corpo.replace(MARCA_SERVIDOR, endereco.encode()))
        if len(partes) == 2 and partes[0] == "hls" and re.fullmatch(r"[a-z0-9-]+(\.m3u8|-\d{5}\.ts)", partes[1]):
            slug = re.sub(r"(\.m3u8|-\d{5}\.ts)$", "", partes[1])
            lista = self.server.transmissoes.lista_hls(slug)
            arquivo = os.path.join(os.path.dirname(lista), partes[1]) if lista else None
            if arquivo and os.path.isfile(arquivo):
                tipo = "application/vnd.apple.mpegurl" if arquivo.endswith(".m3u8") else "video/mp2t"
                with open(arquivo, "rb") as f:
                    return self.responde(conexao, f.read(), tipo)
        if len(partes) == 2 and partes[0] == "fluxo":
            som = self.server.transmissoes.pega(partes[1])
            if som:
                conexao.settimeout(None)
                return transmite(conexao, ESTACOES[partes[1]], som[0], som[1],
                                 cabecalhos.get(b"icy-metadata") == b"1")
        self.responde(conexao, None)

    @staticmethod
    def responde(conexao, corpo, tipo="text/html; charset=utf-8"):
        if corpo is not None:
            cabeca = f"HTTP/1.0 200 OK\r\nContent-Type: {tipo}\r\n"
        else:
            corpo = b"<html><body>Nada aqui.</body></html>\r\n"
            cabeca = "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n"
        cabeca += f"Content-Length: {len(corpo)}\r\nConnection: close\r\n\r\n"
        conexao.sendall(cabeca.encode("latin-1") + corpo)


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--pasta", required=True)
    args.add_argument("--certificado", required=True)
    args.add_argument("--chave", required=True)
    args.add_argument("--porta", type=int, default=0)
    a = args.parse_args()
    servidor = ServidorLocal(Atendente, a.certificado, a.chave, a.porta)
    servidor.pasta = os.path.abspath(a.pasta)
    servidor.transmissoes = Transmissoes()
    servidor.atende_ate_morrer()


if __name__ == "__main__":
    sys.exit(main())
