#!/usr/bin/env python3
"""O sintoniza contra um diretório de rádios hostil ou quebrado.

Um servidor do próprio teste (HTTPS para a pesquisa e HTTP na mesma porta)
monta as páginas de resultados a partir de uma lista de rádios com nomes
compridos, caracteres de controle, contagens mentirosas; conta os pedidos.

  hostil_teste.py SINTONIZA RAIZ_DO_REPOSITORIO [nome do caso...]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo"))
from http_local import AtendenteHttp, ServidorLocal  # noqa: E402

SINTONIZA = None
REPO = None
POR_PAGINA = 22


def bloco(e):
    """Uma rádio na página de resultados, com as marcas que o script procura (bytes)."""
    generos = b" ".join(b'<a href="/radio/segmento/x">' + g + b"</a>" for g in e.get("generos", []))
    return (b'  <div class="radio-item">\n'
            b'    <a href="/radio/' + e["slug"] + b'"><img class="logo" src="/img/x.png" alt="' + e["nome"] +
            b'"></a>\n'
            b'    <p><a class="localizacao" href="/cidade/x">' + e["cidade"] + b"</a></p>\n"
            b'    <p class="generos">' + generos + b"</p>\n"
            b'    <a class="btn btn-primary" href="/play/' + e["slug"] + b'">Ouvir agora</a>\n'
            b"  </div>\n")


def pagina_busca(estacoes, pagina, total=None):
    parte = estacoes[pagina * POR_PAGINA:(pagina + 1) * POR_PAGINA]
    total = len(estacoes) if total is None else total
    return (b'<html><body><div class="panel-heading">\n<p>Mostrando 1 - 22 de ' + str(total).encode() +
            b" resultados</p>\n</div>\n<div class=\"panel-body\">\n" + b"".join(bloco(e) for e in parte) +
            b'</div>\n<aside class="resultados-sidebar">x</aside>\n</body></html>\n')


def pagina_player(fonte):
    return b'<html><script>\nvar c = {\n  src:  "' + fonte + b'",\n};\n</script></html>\n'


class Site:
    """O diretório do caso: busca(q, pagina) -> bytes; player(slug) -> bytes ou None."""

    def __init__(self, tmp, busca, player):
        cert = os.path.join(tmp, "cert")
        subprocess.run([os.path.join(REPO, "demo", "certificados.sh"), cert], check=True)
        self.ca = os.path.join(cert, "ac.pem")
        self.pedidos = []
        site = self

        class Atendente(AtendenteHttp):
            def trata_pedido(self, con, dados):
                try:
                    caminho = dados.split(b"\r\n", 1)[0].split(b" ")[1].decode("latin-1")
                except IndexError:
                    return
                site.pedidos.append(caminho)
                url = urllib.parse.urlsplit(caminho)
                corpo = None
                if url.path == "/busca":
                    consulta = urllib.parse.parse_qs(url.query)
                    corpo = busca(consulta.get("q", [""])[0], int(consulta.get("pg", ["0"])[0]))
                elif url.path.startswith("/play/"):
                    corpo = player(url.path[6:])
                if corpo is None:
                    cabeca, corpo = b"HTTP/1.0 404 Not Found\r\n", b"nada"
                else:
                    cabeca = b"HTTP/1.0 200 OK\r\n"
                con.sendall(cabeca + b"Content-Length: " + str(len(corpo)).encode() +
                            b"\r\nConnection: close\r\n\r\n" + corpo)

        self.servidor = ServidorLocal(Atendente, os.path.join(cert, "servidor.pem"), os.path.join(cert, "servidor.key"))
        self.porta = self.servidor.server_address[1]
        threading.Thread(target=self.servidor.serve_forever, daemon=True).start()

    def buscas(self):
        return [p for p in self.pedidos if p.startswith("/busca")]

    def fecha(self):
        self.servidor.shutdown()
        self.servidor.server_close()


class Caso(unittest.TestCase):
    def monta(self, busca, player=lambda slug: None):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-hostil-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.site = Site(self.tmp, busca, player)
        self.addCleanup(self.site.fecha)
        self.raiz = os.path.join(self.tmp, "c")
        config = os.path.join(self.tmp, "config", "Ouvira")
        os.makedirs(config)
        # o relatório não é mostrado de verdade: o visualizador é "true"
        with open(os.path.join(config, "Ouvira.ini"), "w", newline="\r\n") as f:
            f.write(f"[SINTONIZA]\nSITE=127.0.0.1:{self.site.porta}\nDOMINIO=hostil\nLEITOR=true\n")
        self.env = dict(os.environ, HOME=self.tmp, XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                        XDG_DATA_HOME=os.path.join(self.tmp, "dados"), SSL_CERT_FILE=self.site.ca)
        self.env.pop("DISPLAY", None)

    def roda(self, entrada, tempo=240):
        r = subprocess.run([SINTONIZA, "--console=texto", "--audio=nulo", f"--raiz={self.raiz}"],
                           input=entrada, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=self.env,
                           timeout=tempo)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def relatorio(self):
        with open(os.path.join(self.raiz, "sintoniza", "temp", "radios.info"), "rb") as f:
            return f.read()

    def m3u(self):
        """{nome relativo a m3u: conteúdo} de todas as listas escritas."""
        base = os.path.join(self.raiz, "sintoniza", "m3u")
        achadas = {}
        for pasta, _, arquivos in os.walk(base):
            for a in arquivos:
                with open(os.path.join(pasta, a), "rb") as f:
                    achadas[os.path.relpath(os.path.join(pasta, a), base)] = f.read()
        return achadas

    def completou(self, codigo, saida):
        """A corrida inteira: relatório mostrado, nova pesquisa pedida e fim normal."""
        self.assertEqual(codigo, 0, saida)
        self.assertIn("Mostrando resultado.", saida)
        self.assertEqual(saida.count("Entre com os dados para a pesquisa de rádios:"), 2, saida)
        self.assertNotIn("Erro de execução", saida)


class NomesDoSite(Caso):
    def test_nome_de_300_letras_e_pesquisa_de_200_acentos(self):
        estacoes = [
            {"slug": b"longa", "nome": "Rádio ".encode() + b"x" * 300, "cidade": b"Recife"},
            {"slug": b"curta", "nome": b"Curta FM", "cidade": ("Cidade " + "ã" * 150).encode()},
            {"slug": b"outra", "nome": b"Outra", "cidade": b"Natal"},
        ]
        self.monta(lambda q, pg: pagina_busca(estacoes, pg),
                   lambda slug: pagina_player(b"http://fluxo.exemplo/" + slug.encode()))
        pesquisa = "á" * 200
        codigo, saida = self.roda(f"{pesquisa}\ns\n\n".encode("utf-8"))
        self.completou(codigo, saida)
        listas = self.m3u()
        self.assertEqual(sorted(listas.values()), [b"http://fluxo.exemplo/curta\r\n",
                                                   b"http://fluxo.exemplo/longa\r\n",
                                                   b"http://fluxo.exemplo/outra\r\n"])
        for nome in listas:
            for parte in nome.split(os.sep):
                self.assertLessEqual(len(parte.encode()), 255, nome)
            self.assertTrue(nome.endswith(".m3u"), nome)
            self.assertTrue(nome.startswith("á"), nome)

    def test_controle_e_zero_nunca_chegam_ao_relatorio_nem_aos_nomes(self):
        estacoes = [
            {"slug": b"nulo", "nome": b"Nulo", "cidade": b"Recife"},
            {"slug": b"escondido", "nome": b"Nulo\x00Escondido", "cidade": b"Recife"},
            {"slug": b"ctl", "nome": b"Esc\x1bBel\x07Tab\tDel\x7f", "cidade": b"Natal\x1b",
             "generos": [b"Rock\x07", b"Pop"]},
        ]
        fontes = {"nulo": b"http://fluxo.exemplo/nulo", "escondido": b"http://fluxo.exemplo/escondido",
                  "ctl": b"http://fluxo.exemplo/\x1b[2Jctl"}
        self.monta(lambda q, pg: pagina_busca(estacoes, pg), lambda slug: pagina_player(fontes[slug]))
        codigo, saida = self.roda(b"controle\ns\n\n")
        self.completou(codigo, saida)
        rel = self.relatorio()
        controle = [b for b in rel.replace(b"\r\n", b"") if b < 32 or b == 127]
        self.assertEqual(controle, [], rel)
        self.assertIn(b"\r\n2. Nulo Escondido\r\nRecife\r\n", rel)
        self.assertIn(b"\r\n3. Esc Bel Tab Del\r\nNatal\r\nRock , Pop\r\n", rel)
        listas = self.m3u()
        # nenhuma lista escreve por cima de outra
        self.assertEqual(listas[os.path.join("controle", "Nulo - Recife.m3u")], b"http://fluxo.exemplo/nulo\r\n")
        self.assertEqual(listas[os.path.join("controle", "Nulo Escondido - Recife.m3u")],
                         b"http://fluxo.exemplo/escondido\r\n")
        self.assertEqual(len(listas), 3, listas)
        for nome in listas:
            self.assertFalse(any(ord(c) < 32 or ord(c) == 127 for c in nome), repr(nome))

    def test_pesquisa_ponto_ponto_fica_dentro_de_m3u(self):
        estacoes = [{"slug": b"a", "nome": b"Alfa", "cidade": b"Recife"}]
        self.monta(lambda q, pg: pagina_busca(estacoes, pg), lambda slug: pagina_player(b"http://fluxo/a"))
        for pesquisa in ("..", ". .", "../.."):
            codigo, saida = self.roda(f"{pesquisa}\ns\n\n".encode())
            self.completou(codigo, saida)
        self.assertEqual(set(self.m3u()), {os.path.join("pesquisa", "Alfa - Recife.m3u")})
        fora = [a for a in os.listdir(os.path.join(self.raiz, "sintoniza")) if a.endswith(".m3u")]
        self.assertEqual(fora, [])


class ContagemMentirosa(Caso):
    def test_pagina_repetida_para_a_busca(self):
        # o site anuncia 2147483647 resultados e devolve sempre a mesma página
        estacoes = [{"slug": f"r{i}".encode(), "nome": f"Rádio {i}".encode(), "cidade": b"X"} for i in range(22)]
        self.monta(lambda q, pg: pagina_busca(estacoes, 0, total=2147483647))
        codigo, saida = self.roda(b"tudo\nn\n\n")
        self.completou(codigo, saida)
        self.assertIn("2147483647 resultados encontrados", saida)
        self.assertEqual(len(self.site.buscas()), 2, self.site.buscas())
        self.assertIn(b"Streamings encontrados: 0, num total de 22\r\n0% resolvido", self.relatorio())

    def test_paginas_sem_fim_param_em_50(self):
        # cada página traz rádios novas: o limite é de 50 páginas
        def busca(q, pg):
            estacoes = [{"slug": f"p{pg}r{i}".encode(), "nome": f"R {pg}-{i}".encode(), "cidade": b"X"}
                        for i in range(22)]
            return pagina_busca(estacoes, 0, total=2147483647)
        # páginas do player sem transmissão (um 404 seria falado 1100 vezes)
        self.monta(busca, lambda slug: b"<html></html>")
        codigo, saida = self.roda(b"tudo\nn\n\n", tempo=400)
        self.completou(codigo, saida)
        self.assertEqual(len(self.site.buscas()), 50)
        self.assertIn(b"num total de 1100\r\n", self.relatorio())

    def test_anuncia_resultados_e_nao_traz_nenhum(self):
        self.monta(lambda q, pg: pagina_busca([], pg, total=5))
        codigo, saida = self.roda(b"vazio\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("Nenhum resultado foi encontrado.", saida)
        self.assertNotIn("Erro de execução", saida)
        self.assertFalse(os.path.exists(os.path.join(self.raiz, "sintoniza", "temp", "radios.info")))

    def test_contagem_com_separador_de_milhar(self):
        estacoes = [{"slug": b"a", "nome": b"Alfa", "cidade": b"Recife"}]
        self.monta(lambda q, pg: pagina_busca(estacoes, pg, total="1.234"))
        codigo, saida = self.roda(b"milhar\nn\n\n", tempo=400)
        self.completou(codigo, saida)
        self.assertIn("1234 resultados encontrados", saida)


if __name__ == "__main__":
    SINTONIZA = os.path.abspath(sys.argv[1])
    REPO = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
