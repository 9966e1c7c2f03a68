#!/usr/bin/env python3
"""O sintoniza contra a imitação local do diretório aberto (demo/diretorio.py).

Cada caso sobe um ou mais servidores da imitação (HTTPS com uma autoridade
feita para a execução), aponta SERVIDORABERTO para eles e roda o sintoniza
com a frente texto.

  diretorio_teste.py SINTONIZA RAIZ_DO_REPOSITORIO [nome do caso...]
"""
import http.server
import json
import os
import random
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SINTONIZA = None
REPO = None


class Caso(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-aberto-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.cert = os.path.join(self.tmp, "cert")
        subprocess.run([os.path.join(REPO, "demo", "certificados.sh"), self.cert], check=True)
        self.raiz = os.path.join(self.tmp, "c")
        self.config = os.path.join(self.tmp, "config")
        os.makedirs(os.path.join(self.config, "Ouvira"))
        self.registros = []

    def servidor(self, modo="normal"):
        """Sobe uma imitação; devolve o endereço e o arquivo dos pedidos que ela viu."""
        registro = os.path.join(self.tmp, f"pedidos-{len(self.registros)}.txt")
        saida = registro + ".porta"
        with open(saida, "w") as f:
            p = subprocess.Popen([sys.executable, os.path.join(REPO, "demo", "diretorio.py"), "--certificado",
                                  os.path.join(self.cert, "servidor.pem"), "--chave",
                                  os.path.join(self.cert, "servidor.key"), "--modo", modo, "--registro", registro,
                                  "--base", "http://fluxo.exemplo"], stdout=f)
        self.addCleanup(p.wait)
        self.addCleanup(p.kill)
        for _ in range(100):
            if os.path.getsize(saida) > 0:
                break
            time.sleep(0.05)
        with open(saida) as f:
            porta = int(f.read().split()[1])
        self.registros.append(registro)
        return f"https://127.0.0.1:{porta}", registro

    @staticmethod
    def porta_fechada():
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        p = s.getsockname()[1]
        s.close()
        return f"https://127.0.0.1:{p}"

    def configura(self, *servidores, chaves=""):
        with open(os.path.join(self.config, "Ouvira", "Ouvira.ini"), "w", newline="\r\n") as f:
            f.write(f"[SINTONIZA]\nSERVIDORABERTO={','.join(servidores)}\nLEITOR=true\n{chaves}")

    def roda(self, entrada, tempo=120):
        env = dict(os.environ, HOME=self.tmp, XDG_CONFIG_HOME=self.config,
                   XDG_DATA_HOME=os.path.join(self.tmp, "dados"), XDG_CACHE_HOME=os.path.join(self.tmp, "cache"),
                   SSL_CERT_FILE=os.path.join(self.cert, "ac.pem"))
        env.pop("DISPLAY", None)
        self.registro_fala = os.path.join(self.tmp, "registro.txt")
        r = subprocess.run([SINTONIZA, "--console=texto", "--audio=nulo", f"--raiz={self.raiz}",
                            f"--registro={self.registro_fala}"], input=entrada.encode("utf-8"),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=tempo)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def arquivo(self, relativo):
        with open(os.path.join(self.raiz, relativo), "rb") as f:
            return f.read()

    def relatorio(self):
        return self.arquivo("sintoniza/temp/radios.info").decode("cp1252")

    @staticmethod
    def pedidos(registro):
        with open(registro, encoding="utf-8") as f:
            return [json.loads(l) for l in f]

    @staticmethod
    def estacoes(rel):
        """[(nome, lugar, generos, sinal, endereco)] das rádios do relatório."""
        linhas = rel.split("\r\n")[10:]
        r = []
        while len(linhas) >= 6 and linhas[0][:1].isdigit():
            r.append((linhas[0].split(". ", 1)[1], *linhas[1:5]))
            linhas = linhas[6:]
        return r


class Pesquisa(Caso):
    def test_nome_e_etiqueta_juntos_sem_repetir_e_sem_quebradas(self):
        url, registro = self.servidor()
        self.configura(url)
        codigo, saida = self.roda("samba\ns\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("4 resultados encontrados", saida)
        # "Samba de Raiz FM" casa pelo nome e pela etiqueta: uma vez só; a
        # quebrada (a mais ouvida de todas) não aparece; as mais ouvidas primeiro
        with open(os.path.join(os.path.dirname(__file__), "aberto-samba.info"), "rb") as f:
            esperado = f.read()
        self.assertEqual(self.arquivo("sintoniza/temp/radios.info"), esperado)
        self.assertEqual(self.arquivo("sintoniza/m3u/samba/Samba de Raiz FM - Rio de Janeiro, Brasil.m3u"),
                         b"http://fluxo.exemplo/fluxo/samba-de-raiz-fm\r\n")
        self.assertEqual(len(os.listdir(os.path.join(self.raiz, "sintoniza", "m3u", "samba"))), 4)
        pedidos = self.pedidos(registro)
        self.assertEqual({p["agente"] for p in pedidos}, {"Sintoniza/2020.1"})
        buscas = [p["caminho"] for p in pedidos]
        self.assertTrue(any("name=samba" in b and "hidebroken=true" in b for b in buscas), buscas)
        self.assertTrue(any("tag=samba" in b for b in buscas), buscas)

    def test_palavras_de_quem_fala_portugues(self):
        url, _ = self.servidor()
        self.configura(url)
        for pesquisa, primeira in (("gaúcha", "Rádio Gaúcha"), ("CBN", "CBN São Paulo"),
                                   ("rock nacional", "89 FM A Rádio Rock"), ("forró", "Forró das Antigas")):
            codigo, saida = self.roda(f"{pesquisa}\nn\n")
            self.assertEqual(codigo, 0, saida)
            self.assertEqual(self.estacoes(self.relatorio())[0][0], primeira, pesquisa)

    def test_sem_estado_sem_etiquetas_e_letras_que_o_windows_1252_nao_tem(self):
        url, _ = self.servidor()
        self.configura(url)
        self.roda("sem lugar\nn\n")
        self.assertEqual(self.estacoes(self.relatorio()),
                         [("Rádio Sem Lugar", "", "", "+", "http://fluxo.exemplo/fluxo/radio-sem-lugar")])
        self.roda("stiri\nn\n")
        self.assertEqual(self.estacoes(self.relatorio()),
                         [("Radio Lódz   Stiri", "Lódzkie, Polônia", "news, wiadomosci", "+",
                           "http://fluxo.exemplo/fluxo/radio-lodz")])
        # sem transmissão conhecida: "-" e a página da rádio
        self.roda("só página\nn\n")
        self.assertEqual(self.estacoes(self.relatorio())[0][3:], ("-", "https://so-pagina.exemplo.com.br/"))

    def test_nenhum_resultado(self):
        url, _ = self.servidor()
        self.configura(url)
        codigo, saida = self.roda("xyzzy\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("Nenhum resultado foi encontrado.", saida)


class Lugares(Caso):
    """A pesquisa que entende lugares: estados e países viram filtros do diretório."""

    def buscas(self, registro):
        return [p["caminho"] for p in self.pedidos(registro) if p["caminho"].startswith("/json/stations/search")]

    def test_samba_bahia_pede_o_estado_e_so_traz_radios_da_bahia(self):
        url, registro = self.servidor()
        self.configura(url)
        codigo, saida = self.roda("samba bahia\nn\n")
        self.assertEqual(codigo, 0, saida)
        self.assertEqual(self.estacoes(self.relatorio()),
                         [("Roda de Choro", "Bahia, Brasil", "choro, samba, instrumental", "+",
                           "http://fluxo.exemplo/fluxo/roda-de-choro")])
        buscas = self.buscas(registro)
        self.assertEqual(len(buscas), 2, buscas)
        for b in buscas:
            self.assertIn("=samba&state=Bahia&countrycode=BR&", b)
        # os detalhes de cada rádio ficam ao lado da lista, pelo endereço do relatório
        with open(os.path.join(self.raiz, "sintoniza", "temp", "radios.txt.detalhes"), encoding="utf-8") as f:
            detalhes = json.load(f)
        d = detalhes["http://fluxo.exemplo/fluxo/roda-de-choro"]
        self.assertEqual((d["nome"], d["codec"], d["bitrate"], d["estado"], d["codigoPais"], d["idioma"], d["votos"]),
                         ("Roda de Choro", "MP3", 96, "Bahia", "BR", "portuguese", 40))
        self.assertLess(abs(time.time() - 7200 - d["ultimaVerificacaoOk"]), 120)

    def test_fado_portugal_pede_o_pais(self):
        url, registro = self.servidor()
        self.configura(url)
        self.roda("fado\nn\n")
        self.assertEqual([e[0] for e in self.estacoes(self.relatorio())],
                         ["Rádio Amália", "Fado ao Vivo", "Casa do Fado Paulista"])
        self.roda("fado portugal\nn\n")
        self.assertEqual([e[:2] for e in self.estacoes(self.relatorio())],
                         [("Rádio Amália", "Lisboa, Portugal"), ("Fado ao Vivo", "Porto, Portugal")])
        buscas = self.buscas(registro)[-2:]
        self.assertTrue(all("=fado&countrycode=PT&" in b and "state=" not in b for b in buscas), buscas)

    def test_nada_achado_com_filtro_diz_o_filtro(self):
        url, _ = self.servidor()
        self.configura(url)
        codigo, saida = self.roda("samba piauí\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("Nenhuma rádio encontrada para samba no Piauí.", saida)
        self.assertNotIn("Nenhum resultado foi encontrado.", saida)
        with open(self.registro_fala, encoding="utf-8") as f:
            self.assertIn("fala: Nenhuma rádio encontrada para samba no Piauí.", f.read().splitlines())
        # a pesquisa recomeça, como sem filtro
        self.assertEqual(saida.count("Entre com os dados para a pesquisa de rádios:"), 2, saida)

    def test_padroes_do_ouvira_pais_taxa_e_formato(self):
        url, registro = self.servidor()
        self.configura(url, chaves="BITRATEMINIMO=128\nCODEC=MP3\n")
        self.roda("samba\nn\n")
        self.assertEqual([e[0] for e in self.estacoes(self.relatorio())], ["Samba de Raiz FM", "Samba Rock Station"])
        self.assertTrue(all("bitrateMin=128&codec=MP3" in b for b in self.buscas(registro)))
        self.configura(url, chaves="PAIS=PT\n")
        self.roda("notícias\nn\n")
        self.assertEqual([e[0] for e in self.estacoes(self.relatorio())], ["Antena 1 Lisboa"])
        # o país do texto vale no lugar do padrão
        self.roda("notícias angola\nn\n")
        self.assertEqual([e[0] for e in self.estacoes(self.relatorio())], ["Rádio Nacional de Angola"])
        codigo, saida = self.roda("xyzzy\n\n")
        self.assertIn("Nenhuma rádio encontrada para xyzzy em Portugal.", saida)


class Cliques(Caso):
    def test_clique_contado_quando_a_radio_toca(self):
        url, registro = self.servidor()
        self.configura(url)
        self.roda("samba\nn\n")
        endereco = self.estacoes(self.relatorio())[0][4]
        with open(os.path.join(self.tmp, "toca.cmd"), "w") as f:
            f.write(f'toca "{endereco}" &\ntoca "http://outra.exemplo/nao-veio-do-diretorio" &\n')
        rotix = os.path.join(os.path.dirname(SINTONIZA), "rotix")
        env = dict(os.environ, HOME=self.tmp, XDG_CONFIG_HOME=self.config, XDG_CACHE_HOME=os.path.join(self.tmp, "cache"),
                   SSL_CERT_FILE=os.path.join(self.cert, "ac.pem"))
        subprocess.run([rotix, "--console=texto", "--audio=nulo", f"--raiz={self.raiz}",
                        os.path.join(self.tmp, "toca.cmd")], env=env, stdout=subprocess.PIPE, timeout=60, check=True)
        with open(os.path.join(REPO, "demo", "diretorio.json"), encoding="utf-8") as f:
            uuid = next(e["stationuuid"] for e in json.load(f) if e["name"] == "Samba de Raiz FM")
        cliques = [p for p in self.pedidos(registro) if p["caminho"].startswith("/json/url/")]
        self.assertEqual(cliques, [{"caminho": f"/json/url/{uuid}", "agente": "Sintoniza/2020.1"}])


class Servidores(Caso):
    def test_o_primeiro_recusa_e_o_segundo_responde(self):
        url, registro = self.servidor()
        self.configura(self.porta_fechada(), url)
        codigo, saida = self.roda("samba\nn\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("4 resultados encontrados", saida)
        self.assertEqual(len([p for p in self.pedidos(registro) if "/json/stations/search" in p["caminho"]]), 2)

    def test_respostas_estragadas(self):
        bom, _ = self.servidor()
        self.configura(bom)
        self.roda("samba\nn\n")
        antes = self.arquivo("sintoniza/temp/radios.info")
        for modo in ("erro500", "html", "cortado"):
            url, _ = self.servidor(modo)
            self.configura(url)
            codigo, saida = self.roda("samba\n\n")
            self.assertEqual(codigo, 0, saida)
            mensagem = ("Não foi possível consultar o diretório de rádios." if modo == "erro500" else
                        "O diretório de rádios não respondeu como esperado.")
            self.assertIn(mensagem, saida, modo)
            with open(self.registro_fala, encoding="utf-8") as f:
                self.assertIn("fala: " + mensagem, f.read(), modo)
            # a pesquisa recomeça e o relatório anterior fica inteiro
            self.assertEqual(saida.count("Entre com os dados para a pesquisa de rádios:"), 2, saida)
            self.assertEqual(self.arquivo("sintoniza/temp/radios.info"), antes, modo)

    def test_nenhum_servidor(self):
        self.configura(self.porta_fechada(), self.porta_fechada())
        codigo, saida = self.roda("samba\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("Não foi possível consultar o diretório de rádios. Verifique sua conexão com a internet.",
                      saida)
        self.assertFalse(os.path.exists(os.path.join(self.raiz, "sintoniza", "temp", "radios.info")))


class DiretorioDoTeste(http.server.ThreadingHTTPServer):
    """Um diretório aberto feito pelo teste (HTTPS em 127.0.0.1), que não
    obedece ao limite pedido: cada busca pelo nome e cada busca pela etiqueta
    devolvem 150 rádios suas, fora de ordem; o endereço de cliques goteja um
    byte por segundo por no máximo 60 s, desde o começo ou depois dos
    cabeçalhos (goteja_o_corpo)."""

    daemon_threads = True
    POR_BUSCA = 150

    def __init__(self, cert):
        super().__init__(("127.0.0.1", 0), AtendenteDoTeste)
        contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        contexto.load_cert_chain(os.path.join(cert, "servidor.pem"), os.path.join(cert, "servidor.key"))
        self.socket = contexto.wrap_socket(self.socket, server_side=True)
        self.pedidos = []
        self.fim = threading.Event()
        self.goteja_o_corpo = False
        sorteio = random.Random(26)
        cliques = sorteio.sample(range(1, 100000), 2 * self.POR_BUSCA)
        self.estacoes = {
            chave: [{"stationuuid": f"{chave}-{i}", "name": f"Rádio {chave} {i} samba", "tags": "samba",
                     "url_resolved": f"http://127.0.0.1:9/{chave}-{i}", "state": "Bahia", "country": "Brazil",
                     "countrycode": "BR", "codec": "MP3", "bitrate": 128, "lastcheckok": 1,
                     "clickcount": cliques[i + (self.POR_BUSCA if chave == "tag" else 0)], "votes": 0}
                    for i in range(self.POR_BUSCA)]
            for chave in ("name", "tag")}
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def url(self):
        return f"https://127.0.0.1:{self.server_address[1]}"

    def para(self):
        self.fim.set()
        self.shutdown()
        self.server_close()


class AtendenteDoTeste(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        srv = self.server
        srv.pedidos.append(self.path)
        if self.path.startswith("/json/url/"):
            # o clique: um byte por segundo, sem fim à vista
            cabecalhos = b"HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n"
            resposta = b'{"ok": true, "message": "' + b"x" * 200
            if srv.goteja_o_corpo:
                self.wfile.write(cabecalhos)
            else:
                resposta = cabecalhos + resposta
            for i in range(60):
                try:
                    self.wfile.write(resposta[i:i + 1])
                    self.wfile.flush()
                except OSError:
                    return
                if srv.fim.wait(1):
                    return
            return
        chave = "name" if "name=" in self.path else "tag"
        achadas = list(srv.estacoes[chave])
        random.Random(len(srv.pedidos)).shuffle(achadas)
        corpo = json.dumps(achadas, ensure_ascii=False).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)


class Limites(Caso):
    """Os limites do diretório aberto que o README promete: 100 rádios por
    pesquisa, as mais ouvidas primeiro; o clique de uma rádio tocada espera no
    máximo 3 s."""

    def setUp(self):
        super().setUp()
        self.diretorio = DiretorioDoTeste(self.cert)
        self.addCleanup(self.diretorio.para)
        self.configura(self.diretorio.url())

    def test_no_maximo_cem_radios_as_mais_ouvidas(self):
        codigo, saida = self.roda("samba\nn\n")
        self.assertEqual(codigo, 0, saida)
        todas = self.diretorio.estacoes["name"] + self.diretorio.estacoes["tag"]
        mais_ouvidas = sorted(todas, key=lambda e: e["clickcount"], reverse=True)[:100]
        self.assertEqual([e[0] for e in self.estacoes(self.relatorio())], [e["name"] for e in mais_ouvidas])
        self.assertIn("100 resultados encontrados", saida)

    def test_clique_que_goteja_espera_no_maximo_3_s(self):
        self.roda("samba\nn\n")
        endereco = self.estacoes(self.relatorio())[0][4]
        with open(os.path.join(self.tmp, "toca.cmd"), "w") as f:
            f.write(f'toca "{endereco}" &\nescreve "depois do clique"\n')
        rotix = os.path.join(os.path.dirname(SINTONIZA), "rotix")
        env = dict(os.environ, HOME=self.tmp, XDG_CONFIG_HOME=self.config, XDG_CACHE_HOME=os.path.join(self.tmp, "cache"),
                   SSL_CERT_FILE=os.path.join(self.cert, "ac.pem"))
        env.pop("DISPLAY", None)
        for goteja_o_corpo in (False, True):
            with self.subTest("o corpo goteja" if goteja_o_corpo else "tudo goteja"):
                self.diretorio.goteja_o_corpo = goteja_o_corpo
                antes = len(self.diretorio.pedidos)
                inicio = time.monotonic()
                # o servidor goteja por 60 s: um clique sem prazo passaria de 30 s
                r = subprocess.run([rotix, "--console=texto", "--audio=nulo", f"--raiz={self.raiz}",
                                    os.path.join(self.tmp, "toca.cmd")], env=env, stdout=subprocess.PIPE, timeout=120)
                duracao = time.monotonic() - inicio
                self.assertIn("/json/url/", " ".join(self.diretorio.pedidos[antes:]), "o clique foi pedido")
                self.assertIn("depois do clique", r.stdout.decode("utf-8", "replace"))
                self.assertLess(duracao, 30, "o clique esperou mais do que o prazo de 3 s")


if __name__ == "__main__":
    SINTONIZA = os.path.abspath(sys.argv[1])
    REPO = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
