#!/usr/bin/env python3
"""Os códigos de saída que o README promete para os três programas (sintoniza,
rotix e redato): 2 quando a pasta do drive C: ou o arquivo de --registro não
se usam; 128 + o sinal (143, 129, 130) quando SIGTERM, SIGHUP ou SIGINT vêm
de fora enquanto o programa espera uma tecla.

  saidas_teste.py SINTONIZA ROTIX REDATO [nome do caso...]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAMAS = {}


class Saidas(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-saidas-")
        self.config = os.path.join(self.tmp, "config")
        os.makedirs(os.path.join(self.config, "Ouvira"))
        # o sintoniza com um site numa porta fechada: nada sai da máquina
        with open(os.path.join(self.config, "Ouvira", "Ouvira.ini"), "w", newline="\r\n") as f:
            f.write("[SINTONIZA]\nDIRETORIO=SITE\nSITE=127.0.0.1:9\n")
        self.script = os.path.join(self.tmp, "espera.cmd")
        with open(self.script, "w", newline="\r\n") as f:
            f.write('escreve "esperando"\nle x\n')
        self.texto = os.path.join(self.tmp, "texto.txt")
        with open(self.texto, "w") as f:
            f.write("primeira linha\nsegunda linha\n")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def ambiente(self):
        env = dict(os.environ)
        env.update({"HOME": self.tmp, "XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": os.path.join(self.tmp, "dados")})
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "SINTONIZA_CONSOLE", "SINTONIZA_AUDIO", "SINTONIZA_RAIZ",
                  "SINTONIZA_REGISTRO", "SINTONIZA_LEITOR"):
            env.pop(k, None)
        return env

    def comando(self, nome, raiz, registro):
        """O programa na frente texto; o último argumento é o do próprio programa."""
        extra = {"sintoniza": [], "rotix": [self.script], "redato": [self.texto]}[nome]
        return [PROGRAMAS[nome], "--console=texto", "--audio=nulo", f"--raiz={raiz}", f"--registro={registro}", *extra]

    def test_partida_inutilizavel_sai_com_2(self):
        arquivo = os.path.join(self.tmp, "um-arquivo")
        open(arquivo, "w").close()
        boa_raiz, bom_registro = os.path.join(self.tmp, "c"), os.path.join(self.tmp, "registro.txt")
        casos = [
            # nome do caso, raiz, registro, o que a saída de erro diz
            ("drive_c_e_um_arquivo", arquivo, bom_registro, "não foi possível usar a pasta do drive C:"),
            ("registro_numa_pasta_que_nao_existe", boa_raiz, os.path.join(self.tmp, "nada", "r.txt"),
             "não foi possível abrir o registro"),
            ("registro_e_uma_pasta", boa_raiz, self.tmp, "não foi possível abrir o registro"),
        ]
        for nome in PROGRAMAS:
            for caso, raiz, registro, motivo in casos:
                with self.subTest(programa=nome, caso=caso):
                    r = subprocess.run(self.comando(nome, raiz, registro), stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.ambiente(),
                                       timeout=60)
                    erros = r.stderr.decode("utf-8", "replace")
                    self.assertEqual(r.returncode, 2, erros)
                    self.assertIn(f"{nome}: {motivo}", erros)

    def test_sinal_de_fora_sai_com_128_mais_o_sinal(self):
        casos = [(signal.SIGTERM, 143), (signal.SIGHUP, 129), (signal.SIGINT, 130)]
        # o que cada um fala quando já espera a tecla
        pronto = {"sintoniza": "ENTRE_COM_OS_DADOS", "rotix": "fala: esperando", "redato": "fala: primeira linha"}
        for nome in PROGRAMAS:
            for sinal, esperado in casos:
                with self.subTest(programa=nome, sinal=sinal.name):
                    registro = os.path.join(self.tmp, f"registro-{nome}-{sinal.name}.txt")
                    p = subprocess.Popen(self.comando(nome, os.path.join(self.tmp, "c"), registro),
                                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         env=self.ambiente())
                    try:
                        fim = time.time() + 30
                        while time.time() < fim and not self._tem(registro, pronto[nome]):
                            time.sleep(0.05)
                        self.assertTrue(self._tem(registro, pronto[nome]), f"{nome} não chegou à espera da tecla")
                        time.sleep(0.3)
                        p.send_signal(sinal)
                        self.assertEqual(p.wait(timeout=10), esperado)
                    finally:
                        if p.poll() is None:
                            p.kill()
                            p.wait()
                        p.stdin.close()

    @staticmethod
    def _tem(registro, texto):
        try:
            with open(registro, encoding="utf-8", errors="replace") as f:
                return texto in f.read()
        except FileNotFoundError:
            return False


if __name__ == "__main__":
    PROGRAMAS.update(zip(("sintoniza", "rotix", "redato"), map(os.path.abspath, sys.argv[1:4])))
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
