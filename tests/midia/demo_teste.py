#!/usr/bin/env python3
"""O diretório de exemplo (demo/servidor.py): responde a qualquer pesquisa,
sem distinguir maiúsculas nem acentos, e as rádios das páginas do player
tocam as transmissões de exemplo do próprio servidor.

  demo_teste.py SINTONIZA ROTIX RAIZ_DO_REPOSITORIO [nome do caso...]
"""
import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SINTONIZA = ROTIX = REPO = None


class Demo:
    """O servidor de exemplo com um certificado feito agora."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-demo-")
        cert = os.path.join(self.tmp, "cert")
        subprocess.run([os.path.join(REPO, "demo", "certificados.sh"), cert], check=True)
        self.ca = os.path.join(cert, "ac.pem")
        saida = os.path.join(self.tmp, "porta")
        with open(saida, "w") as f:
            self.servidor = subprocess.Popen(
                [sys.executable, os.path.join(REPO, "demo", "servidor.py"), "--pasta", os.path.join(REPO, "demo", "site"),
                 "--certificado", os.path.join(cert, "servidor.pem"), "--chave", os.path.join(cert, "servidor.key")],
                stdout=f, env=dict(os.environ, TMPDIR=self.tmp))  # as partes HLS dele ficam na pasta do caso
        for _ in range(100):
            if os.path.getsize(saida) > 0:
                break
            time.sleep(0.05)
        with open(saida) as f:
            self.porta = int(f.read().split()[1])
        self.config = os.path.join(self.tmp, "config")
        os.makedirs(os.path.join(self.config, "Ouvira"))
        with open(os.path.join(self.config, "Ouvira", "Ouvira.ini"), "w", newline="\r\n") as f:
            f.write(f"[SINTONIZA]\nSITE=127.0.0.1:{self.porta}\nDOMINIO=diretorio.exemplo\n")

    def pede(self, caminho, seguro=True, limite=None):
        """(estado, corpo) de um GET; limite: lê só até tantos bytes do corpo."""
        s = socket.create_connection(("127.0.0.1", self.porta), timeout=20)
        if seguro:
            contexto = ssl.create_default_context(cafile=self.ca)
            s = contexto.wrap_socket(s, server_hostname="127.0.0.1")
        s.sendall(f"GET {caminho} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n".encode())
        dados = b""
        while b"\r\n\r\n" not in dados or (limite and len(dados) < limite):
            pedaco = s.recv(65536)
            if not pedaco:
                break
            dados += pedaco
        if not limite:
            while True:
                pedaco = s.recv(65536)
                if not pedaco:
                    break
                dados += pedaco
        s.close()
        cabeca, _, corpo = dados.partition(b"\r\n\r\n")
        return int(cabeca.split(b" ")[1]), cabeca, corpo

    def ambiente(self):
        env = dict(os.environ)
        env.update({"HOME": self.tmp, "XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": os.path.join(self.tmp, "dados"),
                    "SSL_CERT_FILE": self.ca, "PAGER": "cat"})
        env.pop("DISPLAY", None)
        return env

    def fecha(self):
        self.servidor.kill()
        self.servidor.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def amostras_com_som(wav, limiar=1000):
    with open(wav, "rb") as f:
        dados = f.read()
    corpo = dados[44:]
    return sum(1 for (v,) in struct.iter_unpack("<h", corpo[: len(corpo) // 2 * 2]) if abs(v) > limiar)


class Pesquisa(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.demo = Demo()

    @classmethod
    def tearDownClass(cls):
        cls.demo.fecha()

    def busca(self, q):
        estado, _, corpo = self.demo.pede(f"/busca?q={q}&qfilter=completo")
        self.assertEqual(estado, 200, q)
        return corpo.decode("utf-8")

    def test_acentos_e_maiusculas_nao_importam(self):
        forro = self.busca("forro")
        self.assertIn("Mostrando 1 - 22 de 23 resultados", forro)
        for q in ("forr%C3%B3", "FORRO", "Forr%C3%B3", "+forro+"):
            self.assertEqual(self.busca(q), forro, q)
        self.assertIn("Mostrando 1 - 7 de 7 resultados", self.busca("Rock+Nacional"))
        self.assertIn("Mostrando 1 - 7 de 7 resultados", self.busca("rock%20%20nacional"))

    def test_o_que_nada_acha_da_zero_resultados(self):
        for q in ("xyzzy", "%2e%2e%2fplay%2fjazz-01", "jazz%00", "%3Cscript%3E", "", "for%F3"):
            corpo = self.busca(q)
            self.assertIn(">Mostrando 0 - 0 de 0 resultados<", corpo, q)
            self.assertNotIn("<script>", corpo)
        estado, _, corpo = self.demo.pede("/busca?q=jazz&pg=9")
        self.assertIn("Mostrando 0 - 0 de 0 resultados", corpo.decode())

    def test_pagina_do_player_aponta_a_transmissao_do_servidor(self):
        estado, _, corpo = self.demo.pede("/play/samba-03", seguro=False)
        self.assertEqual(estado, 200)
        self.assertIn(f'src:  "http://127.0.0.1:{self.demo.porta}/fluxo/samba-03"', corpo.decode())
        # uma transmissão sem fim: chegam dados além do primeiro segundo
        estado, cabeca, corpo = self.demo.pede("/fluxo/samba-03", seguro=False, limite=20000)
        self.assertEqual(estado, 200)
        self.assertIn(b"Content-Type: audio/", cabeca)
        self.assertGreater(len(corpo), 12000)
        estado, _, _ = self.demo.pede("/fluxo/nao-existe", seguro=False)
        self.assertEqual(estado, 404)


class Aplicativo(unittest.TestCase):
    def setUp(self):
        self.demo = Demo()

    def tearDown(self):
        self.demo.fecha()

    def roda(self, programa, *args, entrada=""):
        r = subprocess.run([programa, "--console=texto", f"--audio=arquivo:{self.demo.tmp}/som.wav",
                            f"--raiz={self.demo.tmp}/c", *args], input=entrada.encode("utf-8"),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=self.demo.ambiente(), timeout=120)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def test_pesquisa_com_acento_e_sem_resultado(self):
        codigo, saida = self.roda(SINTONIZA, entrada="forró\nn\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("23 resultados encontrados", saida)
        codigo, saida = self.roda(SINTONIZA, entrada="xyzzy\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("Nenhum resultado foi encontrado.", saida)
        self.assertNotIn("Erro ao realizar a pesquisa", saida)

    def test_a_radio_do_relatorio_toca(self):
        # a transmissão de uma rádio da pesquisa, como o relatório a dá, toca pelo MCI
        codigo, saida = self.roda(SINTONIZA, entrada="jazz\nn\n\n")
        self.assertEqual(codigo, 0, saida)
        with open(os.path.join(self.demo.tmp, "c", "sintoniza", "temp", "radios.info"), encoding="cp1252") as f:
            relatorio = f.read().split("\n")
        i = relatorio.index("1. Rádio Jazz 1")
        self.assertEqual(relatorio[i + 3], "+")
        fonte = relatorio[i + 4].strip()
        self.assertEqual(fonte, f"http://127.0.0.1:{self.demo.porta}/fluxo/jazz-01")
        script = os.path.join(self.demo.tmp, "toca.cmd")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f'mci r "open {fonte} alias radio"\nescreve mudo r\nmci r "play radio"\nespera 3\n'
                    'mci r "status radio station"\nescreve mudo r\nmci r "close radio"\n')
        antes = amostras_com_som(os.path.join(self.demo.tmp, "som.wav"))
        codigo, saida = self.roda(ROTIX, script)
        self.assertEqual(codigo, 0, saida)
        self.assertNotIn("erro:", saida)
        self.assertIn("Rádio Jazz 1", saida)
        self.assertGreater(amostras_com_som(os.path.join(self.demo.tmp, "som.wav")) - antes, 22050)


if __name__ == "__main__":
    SINTONIZA = os.path.abspath(sys.argv[1])
    ROTIX = os.path.abspath(sys.argv[2])
    REPO = os.path.abspath(sys.argv[3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
