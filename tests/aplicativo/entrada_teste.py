#!/usr/bin/env python3
"""A entrada pela frente texto: digitação adiantada além do espaço do campo,
uma entrada sem fim (/dev/zero), os sinais de término em qualquer estado, e
Home e End do editor como o README os descreve.

  entrada_teste.py SINTONIZA ROTIX RAIZ_DO_REPOSITORIO [nome do caso...]
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SINTONIZA = None
ROTIX = None
REPO = None


class Caso(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-entrada-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.registro = os.path.join(self.tmp, "registro.txt")
        self.env = dict(os.environ, HOME=self.tmp, XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                        XDG_DATA_HOME=os.path.join(self.tmp, "dados"), XDG_CACHE_HOME=os.path.join(self.tmp, "cache"))
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "SINTONIZA_CONSOLE", "SINTONIZA_AUDIO", "SINTONIZA_RAIZ",
                  "SINTONIZA_REGISTRO"):
            self.env.pop(k, None)
        self.p = None
        self.addCleanup(self.mata)

    def mata(self):
        if self.p and self.p.poll() is None:
            self.p.kill()
            self.p.wait()
        for tubo in (self.p.stdin, self.p.stdout) if self.p else ():
            if tubo:
                tubo.close()

    def script(self, linhas):
        nome = os.path.join(self.tmp, "roteiro.cmd")
        with open(nome, "wb") as f:
            f.write("".join(l + "\r\n" for l in linhas).encode("cp1252"))
        return nome

    def rotix(self, linhas, entrada=subprocess.PIPE):
        self.mata()  # o de um caso anterior que falhou
        if os.path.exists(self.registro):
            os.remove(self.registro)
        self.p = subprocess.Popen([ROTIX, "--console=texto", "--audio=nulo", f"--raiz={self.tmp}/c",
                                   f"--registro={self.registro}", self.script(linhas)], stdin=entrada,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=self.env)

    def linhas(self):
        try:
            with open(self.registro, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def espera(self, condicao, tempo=30):
        fim = time.time() + tempo
        while time.time() < fim:
            if condicao():
                return True
            time.sleep(0.05)
        return False


class DigitacaoAdiantada(Caso):
    LE_DUAS = ["le x", "le y", "seja t tamanho x", "escreve \"tam \" t", "escreve \"y \" y"]

    def test_alem_do_campo_bipa_e_o_enter_termina(self):
        # (digitado de uma vez, tamanho lido, bips): o campo de LE tem 255 de espaço
        for digitado, tamanho, bips in (("a" * 300, 255, 45), ("b" * 256, 255, 1), ("c" * 255, 255, 0),
                                        ("d" * 10, 10, 0)):
            with self.subTest(tamanho=len(digitado)):
                self.rotix(self.LE_DUAS)
                # a entrada fica aberta: o que se perde deixaria o programa esperando
                self.p.stdin.write((digitado + "\nsegunda\n").encode())
                self.p.stdin.flush()
                self.assertTrue(self.espera(lambda: "escreve: Fim do script" in self.linhas()), self.linhas()[-5:])
                self.p.stdin.close()
                saida = self.p.stdout.read().decode("utf-8", "replace")
                self.assertEqual(self.p.wait(timeout=30), 0)
                self.assertIn(f"tam {tamanho}\ny segunda\n", saida)
                self.assertEqual(self.linhas().count("som: bip"), bips)


class SinaisDeTermino(Caso):
    def inicia_em(self, estado):
        self.mata()
        if os.path.exists(self.registro):
            os.remove(self.registro)
        if estado == "entrada sem fim":
            # NULs sem parar na pergunta da pesquisa do aplicativo
            with open("/dev/zero", "rb") as zeros:
                self.p = subprocess.Popen([SINTONIZA, "--console=texto", "--audio=nulo", f"--raiz={self.tmp}/c",
                                           f"--registro={self.registro}"], stdin=zeros,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, env=self.env)
            # os NULs chegam ao editor como teclas (Ctrl+Espaço, um branco) e o campo cheio bipa
            self.assertTrue(self.espera(lambda: "som: bip" in self.linhas()), self.linhas()[-5:])
        else:
            # um laço do script que nunca espera nada
            self.rotix(["escreve \"laço\"", "@a", "soma x 1", "desvia @a"], entrada=subprocess.DEVNULL)
            self.assertTrue(self.espera(lambda: "escreve: laço" in self.linhas()))
            time.sleep(0.3)

    def test_terminam_em_um_segundo(self):
        for estado in ("entrada sem fim", "laço sem espera"):
            for sinal in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                with self.subTest(estado=estado, sinal=sinal.name):
                    try:
                        self.inicia_em(estado)
                        self.p.send_signal(sinal)
                        codigo = self.p.wait(timeout=1)
                    except subprocess.TimeoutExpired:
                        self.fail(f"vivo um segundo depois de {sinal.name}")
                    finally:
                        self.mata()  # o que não terminou pelo sinal não fica para trás
                    self.assertEqual(codigo, 128 + sinal)


class HomeEEndNoReadme(Caso):
    def test_readme_diz_o_que_o_editor_faz(self):
        # abc, Home, End, Enter: o que o editor diz depois de cada tecla
        self.rotix(["le x", "escreve x"])
        self.p.stdin.write(b"abc\x1b[H\x1b[F\n")
        self.p.stdin.flush()
        self.assertTrue(self.espera(lambda: "escreve: Fim do script" in self.linhas()))
        self.p.stdin.close()
        self.p.wait(timeout=30)
        l = self.linhas()
        home, enter = l.index("tecla: 71"), l.index("tecla: 13")
        ditas = [x for x in l[home:enter] if x.split(":")[0] in ("fala", "letra", "palavra", "som")]
        calados = ditas == []
        self.assertTrue(calados, ditas)
        with open(os.path.join(REPO, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        tabela = readme.split("### Teclas do editor de linha", 1)[1].split("###", 1)[0]
        linha = [x for x in tabela.splitlines() if re.match(r"\|[^|]*\bHome\b", x)]
        self.assertEqual(len(linha), 1, tabela)
        self.assertNotIn("falando", linha[0])
        self.assertIn("sem falar", linha[0])


if __name__ == "__main__":
    SINTONIZA = os.path.abspath(sys.argv[1])
    ROTIX = os.path.abspath(sys.argv[2])
    REPO = os.path.abspath(sys.argv[3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
