#!/usr/bin/env python3
"""Imitação local do diretório aberto de rádios (a API JSON do Radio Browser).

Serve em 127.0.0.1, com HTTPS (e HTTP simples na mesma porta: o primeiro byte
diz se a conexão começa um aperto de mão TLS):
  /json/stations/search?[name=..|tag=..][&state=Bahia][&countrycode=BR][&bitrateMin=N][&codec=MP3]
                        &hidebroken=true&order=clickcount&reverse=true&limit=N
  /json/url/UUID      (conta o clique da rádio)
  /json/vote/UUID     (um voto; o mesmo cliente na mesma rádio, só de 10 em 10 minutos)
  /json/servers       (a lista de servidores: só este)

  diretorio.py --certificado cert.pem --chave chave.pem [--porta 0] [--dados diretorio.json]
               [--base http://127.0.0.1:PORTA] [--modo normal|erro500|html|cortado] [--registro ARQ]

As rádios vêm de demo/diretorio.json; "{BASE}" nos endereços vira --base (o
servidor das transmissões de exemplo) e "{AGORA-N}" vira a hora (UTC) de N
segundos atrás, no formato do diretório. A busca por nome e etiqueta ignora
caixa e acentos, como a de um diretório de verdade; o estado vale por parte do
nome, sem caixa (com os acentos); o país, o formato (codec) e a taxa mínima
(bitrateMin), exatos. --modo estraga as respostas de pesquisa (testes).
--registro acrescenta uma linha JSON por pedido: caminho e User-Agent.
Escreve "porta N" na saída padrão e atende até ser morto.
"""
import argparse
import datetime
import json
import os
import re
import sys
import threading
import time
import unicodedata
import urllib.parse

from http_local import AtendenteHttp, ServidorLocal


def sem_acentos(texto):
    d = unicodedata.normalize("NFKD", texto)
    return "".join(c for c in d if not unicodedata.combining(c)).casefold()


class Atendente(AtendenteHttp):
    def trata_pedido(self, conexao, dados):
        srv = self.server
        linhas = dados.decode("latin-1").split("\r\n")
        partes = linhas[0].split(" ")
        caminho = partes[1] if len(partes) >= 2 else "/"
        agente = next((l.split(":", 1)[1].strip() for l in linhas[1:] if l.lower().startswith("user-agent:")), "")
        srv.anota(caminho, agente)
        estado, tipo, corpo = srv.responde(caminho, self.client_address[0])
        cabeca = (f"HTTP/1.0 {estado}\r\nContent-Type: {tipo}\r\nContent-Length: {len(corpo)}\r\n"
                  "Connection: close\r\n\r\n")
        if srv.modo == "cortado" and caminho.startswith("/json/stations"):
            corpo = corpo[: len(corpo) // 2]
            cabeca = f"HTTP/1.0 {estado}\r\nContent-Type: {tipo}\r\nConnection: close\r\n\r\n"
        conexao.sendall(cabeca.encode("latin-1") + corpo)


class Diretorio(ServidorLocal):
    def anota(self, caminho, agente):
        if not self.registro:
            return
        with self.trava, open(self.registro, "a", encoding="utf-8") as f:
            f.write(json.dumps({"caminho": caminho, "agente": agente}, ensure_ascii=False) + "\n")

    def vota(self, uuid, cliente):
        e = next((e for e in self.estacoes if e["stationuuid"] == uuid), None)
        if e is None:
            return {"ok": False, "message": "VoteError 'could not find station with matching id'"}
        with self.trava:
            antes = self.votos.get((cliente, uuid))
            if antes is not None and time.monotonic() - antes < 600:
                return {"ok": False, "message": "VoteError 'you are voting for the same station too often'"}
            self.votos[(cliente, uuid)] = time.monotonic()
            e["votes"] += 1
        return {"ok": True, "message": "voted for station successfully"}

    def responde(self, caminho, cliente="127.0.0.1"):
        url = urllib.parse.urlsplit(caminho)
        consulta = urllib.parse.parse_qs(url.query)
        um = lambda nome, padrao="": consulta.get(nome, [padrao])[0]
        if url.path == "/json/servers":
            porta = self.server_address[1]
            return "200 OK", "application/json", json.dumps([{"ip": "127.0.0.1", "name": f"127.0.0.1:{porta}"}]).encode()
        if url.path.startswith("/json/url/"):
            uuid = url.path[len("/json/url/"):]
            e = next((e for e in self.estacoes if e["stationuuid"] == uuid), None)
            if e is None:
                return "404 Not Found", "application/json", b'{"ok": false}'
            e["clickcount"] += 1
            resposta = {"ok": True, "message": "retrieved station url", "stationuuid": uuid, "name": e["name"],
                        "url": e["url_resolved"]}
            return "200 OK", "application/json", json.dumps(resposta, ensure_ascii=False).encode()
        if url.path.startswith("/json/vote/"):
            resposta = self.vota(url.path[len("/json/vote/"):], cliente)
            return "200 OK", "application/json", json.dumps(resposta).encode()
        if url.path == "/json/stations/search":
            if self.modo == "erro500":
                return "500 Internal Server Error", "text/plain", b"erro interno"
            if self.modo == "html":
                return "200 OK", "text/html", b"<html><body><h1>Em manuten\xc3\xa7\xc3\xa3o</h1></body></html>"
            achadas = list(self.estacoes)
            nome, tag = sem_acentos(um("name")), sem_acentos(um("tag"))
            if nome:
                achadas = [e for e in achadas if nome in sem_acentos(e["name"])]
            if tag:
                achadas = [e for e in achadas if any(tag in sem_acentos(t) for t in e["tags"].split(","))]
            if um("state"):
                achadas = [e for e in achadas if um("state").casefold() in e.get("state", "").casefold()]
            if um("countrycode"):
                achadas = [e for e in achadas if e.get("countrycode", "").upper() == um("countrycode").upper()]
            if um("codec"):
                achadas = [e for e in achadas if e.get("codec", "").upper() == um("codec").upper()]
            if um("bitrateMin"):
                try:
                    minimo = int(um("bitrateMin"))
                except ValueError:
                    minimo = 0
                achadas = [e for e in achadas if e.get("bitrate", 0) >= minimo]
            if um("hidebroken") == "true":
                achadas = [e for e in achadas if e["lastcheckok"] == 1]
            if um("order") == "clickcount":
                achadas.sort(key=lambda e: e["clickcount"], reverse=um("reverse") == "true")
            try:
                achadas = achadas[: int(um("limit", "100000"))]
            except ValueError:
                pass
            return "200 OK", "application/json", json.dumps(achadas, ensure_ascii=False).encode("utf-8")
        return "404 Not Found", "text/plain", b"nada aqui"


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--certificado", required=True)
    args.add_argument("--chave", required=True)
    args.add_argument("--porta", type=int, default=0)
    args.add_argument("--dados", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "diretorio.json"))
    args.add_argument("--base", default="")
    args.add_argument("--modo", default="normal", choices=["normal", "erro500", "html", "cortado"])
    args.add_argument("--registro", default="")
    a = args.parse_args()
    servidor = Diretorio(Atendente, a.certificado, a.chave, a.porta)
    base = a.base or f"http://127.0.0.1:{servidor.server_address[1]}"
    with open(a.dados, encoding="utf-8") as f:
        texto = f.read().replace("{BASE}", base)
    agora = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    texto = re.sub(r"\{AGORA-(\d+)\}",
                   lambda m: (agora - datetime.timedelta(seconds=int(m.group(1)))).strftime("%Y-%m-%d %H:%M:%S"), texto)
    servidor.estacoes = json.loads(texto)
    for e in servidor.estacoes:
        if e.get("lastcheckoktime"):
            e["lastcheckoktime_iso8601"] = e["lastcheckoktime"].replace(" ", "T") + "Z"
    servidor.votos = {}
    servidor.modo = a.modo
    servidor.registro = a.registro
    servidor.trava = threading.Lock()
    servidor.atende_ate_morrer()


if __name__ == "__main__":
    sys.exit(main())
