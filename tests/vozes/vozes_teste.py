#!/usr/bin/env python3
"""As vozes dos lugares do SAPI pelos comandos de script: rotix roda um
script com FALA, com um Ouvira.ini que pede SAPI=S e o TIPOSAPI do caso.

Tipo 4 (espeak-ng): a fala chega ao WAV da saída arquivo, a velocidade muda
o áudio e uma tecla no meio cala o resto. Tipos 5 e 54 (Speech Dispatcher):
um servidor só do teste (servidor_fala.sh, saída nula, registro no nível 5)
recebe os textos em ordem e o cancelamento da tecla; sem servidor, ou com um
que aceita e não responde, a voz gravada fala.

  vozes_teste.py ROTIX PASTA_DOS_TESTES [nome do caso...]
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROTIX = None
PASTA = None

LONGO = " ".join(f"Esta \u00e9 a frase n\u00famero {i} de um texto longo para a tecla calar." for i in range(1, 41))


MUITO_LONGO = " ".join(f"Esta \u00e9 a frase n\u00famero {i} de um texto muito longo." for i in range(1, 201))


def le_wav(caminho):
    """(taxa, bits, amostras de 16 bits) de um WAV PCM; (0, 0, []) sem arquivo."""
    if not os.path.exists(caminho):
        return 0, 0, []
    with open(caminho, "rb") as f:
        d = f.read()
    if d[:4] != b"RIFF" or d[8:12] != b"WAVE":
        return 0, 0, []
    pos, taxa, bits = 12, 0, 0
    while pos + 8 <= len(d):
        ident, n = d[pos:pos + 4], struct.unpack("<I", d[pos + 4:pos + 8])[0]
        if ident == b"fmt ":
            taxa = struct.unpack("<I", d[pos + 12:pos + 16])[0]
            bits = struct.unpack("<H", d[pos + 22:pos + 24])[0]
        elif ident == b"data":
            corpo = d[pos + 8:pos + 8 + n]
            return taxa, bits, list(struct.unpack(f"<{len(corpo) // 2}h", corpo[:len(corpo) // 2 * 2]))
        pos += 8 + n + (n & 1)
    return taxa, bits, []


def segundos(caminho):
    taxa, _, a = le_wav(caminho)
    return len(a) / taxa if taxa else 0.0


class ServidorMudo:
    """Aceita conexões e nunca responde."""

    def __init__(self, caminho):
        self.caminho = caminho
        self.s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.s.bind(caminho)
        self.s.listen(4)
        self.clientes = []
        self.fim = False
        self.t = threading.Thread(target=self._aceita, daemon=True)
        self.t.start()

    def _aceita(self):
        self.s.settimeout(0.2)
        while not self.fim:
            try:
                c, _ = self.s.accept()
                self.clientes.append(c)
            except socket.timeout:
                pass
            except OSError:
                return

    def fecha(self):
        self.fim = True
        self.t.join()
        for c in self.clientes:
            c.close()
        self.s.close()


class Caso:
    """Drive C:, configurações, registro e WAV de uma execução do rotix."""

    def __init__(self, tipo, servfala=""):
        self.tmp = tempfile.mkdtemp(prefix="vozes-")
        self.raiz = os.path.join(self.tmp, "c")
        self.config = os.path.join(self.tmp, "config")
        os.makedirs(os.path.join(self.config, "Ouvira"))
        with open(os.path.join(self.config, "Ouvira", "Ouvira.ini"), "w", newline="\r\n") as f:
            f.write(f"[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI={tipo}\n{servfala}")
        self.wav = os.path.join(self.tmp, "fala.wav")
        self.registro = os.path.join(self.tmp, "registro.txt")
        self.endereco = None
        self.pasta_servidor = None

    def servidor(self):
        self.pasta_servidor = os.path.join(self.tmp, "spd")
        r = subprocess.run([os.path.join(PASTA, "servidor_fala.sh"), "inicia", self.pasta_servidor],
                           capture_output=True, text=True, check=True,
                           env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime()))
        self.endereco = r.stdout.strip()
        return self.endereco

    def registro_servidor(self):
        with open(os.path.join(self.pasta_servidor, "log", "speech-dispatcher.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def fecha(self):
        if self.pasta_servidor:
            subprocess.run([os.path.join(PASTA, "servidor_fala.sh"), "para", self.pasta_servidor])
        shutil.rmtree(self.tmp, ignore_errors=True)

    def ambiente(self):
        env = dict(os.environ)
        env.update({"HOME": self.tmp, "XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": os.path.join(self.tmp, "dados")})
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "SPEECHD_ADDRESS"):
            env.pop(k, None)
        if self.endereco:
            env["SPEECHD_ADDRESS"] = self.endereco
        # o PulseAudio do speech-dispatcher faz a sua pasta em /tmp quando esta falta
        env["XDG_RUNTIME_DIR"] = self.runtime()
        return env

    def runtime(self):
        pasta = os.path.join(self.tmp, "run")
        os.makedirs(pasta, mode=0o700, exist_ok=True)
        return pasta

    def escreve_script(self, linhas):
        script = os.path.join(self.tmp, "t.cmd")
        with open(script, "w", encoding="cp1252", newline="\r\n") as f:
            f.write("\n".join(linhas) + "\n")
        return script

    def argumentos(self, console):
        return [ROTIX, f"--console={console}", f"--audio=arquivo:{self.wav}", f"--raiz={self.raiz}",
                f"--registro={self.registro}"]

    def roda(self, linhas):
        """Na frente texto; a entrada fica aberta até o fim (o fim dela fecharia o programa)."""
        p = subprocess.Popen(self.argumentos("texto") + [self.escreve_script(linhas)], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.ambiente())
        try:
            saida = p.stdout.read()
            p.wait(timeout=60)
        finally:
            p.stdin.close()
            p.stdout.close()
            p.stderr.close()
        return p.returncode, saida.decode("cp1252", "replace")

    def roda_no_terminal(self, linhas, antes_da_tecla):
        """Na frente terminal dentro do tmux (que lê as teclas durante a fala): uma
        tecla quando antes_da_tecla() fica verdadeira. Devolve o estado de saída."""
        soquete = os.path.join(self.tmp, "tmux")
        saiu = os.path.join(self.tmp, "saiu")
        env = self.ambiente()
        variaveis = " ".join(f"{k}='{env[k]}'" for k in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                                          "SPEECHD_ADDRESS")
                             if k in env)
        comando = (f"env {variaveis} TERM=xterm {' '.join(self.argumentos('terminal'))} {self.escreve_script(linhas)}"
                   f"; echo $? > {saiu}; sleep 60")
        tmux = ["tmux", "-S", soquete]
        subprocess.run(tmux + ["new-session", "-d", "-s", "vozes", "-x", "80", "-y", "25", comando], check=True)
        try:
            if not self.espera(antes_da_tecla):
                raise AssertionError("a fala não começou")
            subprocess.run(tmux + ["send-keys", "-t", "vozes", "x"], check=True)
            if not self.espera(lambda: os.path.exists(saiu) and os.path.getsize(saiu) > 0, 60):
                raise AssertionError("o rotix não terminou")
            with open(saiu) as f:
                return int(f.read())
        finally:
            subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)

    def linhas(self, tipo):
        if not os.path.exists(self.registro):
            return []
        with open(self.registro, encoding="utf-8", errors="replace") as f:
            return [l.rstrip("\n")[len(tipo) + 2:] for l in f if l.startswith(tipo + ": ")]

    def espera(self, condicao, segundos=10):
        fim = time.time() + segundos
        while time.time() < fim:
            if condicao():
                return True
            time.sleep(0.005)
        return False


def fala(texto):
    return 'FALA "' + texto + '"'


class TesteVozes(unittest.TestCase):
    def setUp(self):
        self.casos = []

    def tearDown(self):
        for c in self.casos:
            c.fecha()

    def caso(self, tipo, servfala=""):
        c = Caso(tipo, servfala)
        self.casos.append(c)
        return c

    # --- tipo 4 ------------------------------------------------------------------

    def test_tipo4_fala_no_wav_e_a_velocidade_muda(self):
        frase = "Bom dia. Entre com o nome da r\u00e1dio que deseja procurar."
        duracoes = {}
        for velocidade in (100, 350):
            c = self.caso(4, f"VELOCIDADE={velocidade}\n")
            rc, _ = c.roda([fala(frase)])
            self.assertEqual(rc, 0)
            self.assertIn(f"tipo 4: espeak-ng, voz Portuguese (Brazil), velocidade {velocidade}, tom 50",
                          c.linhas("voz"))
            self.assertIn(frase, c.linhas("fala"))
            taxa, bits, amostras = le_wav(c.wav)
            self.assertEqual((taxa, bits), (22050, 16))
            self.assertGreater(max(abs(a) for a in amostras), 3000)
            duracoes[velocidade] = segundos(c.wav)
        self.assertGreater(duracoes[100], 2.2 * duracoes[350])

    def test_tipo4_tecla_no_meio_cala_o_resto(self):
        inteiro = self.caso(4)
        self.assertEqual(inteiro.roda([fala(LONGO)])[0], 0)
        total = segundos(inteiro.wav)
        self.assertGreater(total, 60)

        c = self.caso(4)
        rc = c.roda_no_terminal([fala(LONGO), fala("depois da tecla")], lambda: segundos(c.wav) > 0)
        self.assertEqual(rc, 0)
        # o começo soou; o resto do texto e a fala seguinte (pedida com a tecla esperando) não
        parte = segundos(c.wav)
        self.assertGreater(parte, 0)
        self.assertLess(parte, total / 2)

    # --- tipos 5 e 54 ----------------------------------------------------------------

    def test_tipos_5_e_54_falam_pelo_servidor_em_ordem(self):
        for tipo, conexao in (("5", ":sintoniza:sapi5\""), ("54", ":sintoniza:sapi54\"")):
            c = self.caso(tipo)
            endereco = c.servidor()
            rc, _ = c.roda([fala("primeira fala"), fala("segunda fala"), fala("terceira fala")])
            self.assertEqual(rc, 0)
            self.assertIn(f"tipo {tipo} (Speech Dispatcher) em {endereco[len('unix_socket:'):]}, "
                          "voz a do servidor para pt-BR", c.linhas("voz"))
            self.assertTrue(c.espera(lambda: "DATA:|terceira fala" in c.registro_servidor(), 5))
            reg = c.registro_servidor()
            self.assertIn(conexao, reg)
            posicoes = [reg.find(f"DATA:|{t} fala") for t in ("primeira", "segunda", "terceira")]
            self.assertNotIn(-1, posicoes)
            self.assertEqual(posicoes, sorted(posicoes))
            self.assertEqual(segundos(c.wav), 0)  # nada pela voz gravada

    def test_tipo5_tecla_cancela_no_meio_da_frase(self):
        c = self.caso(5)
        c.servidor()
        # longo o bastante para não acabar antes da tecla, mesmo na saída nula (que não espera o tempo real)
        rc = c.roda_no_terminal([fala(MUITO_LONGO), fala("depois da tecla")],
                                lambda: "DATA:|Esta \u00e9 a frase n\u00famero 1 " in c.registro_servidor())
        self.assertEqual(rc, 0)
        # o servidor escreve o registro aos poucos
        if not c.espera(lambda: "REPLY:|703-" in c.registro_servidor(), 5):
            linhas = [l for l in c.registro_servidor().splitlines() if "REPLY:|70" in l or "CANCEL" in l or "DATA:|" in l]
            self.fail("sem o aviso de cancelamento; no servidor:\n" + "\n".join(l[:160] for l in linhas[-30:]) +
                      "\nno rotix:\n" + open(c.registro, encoding="utf-8", errors="replace").read()[-2000:])
        reg = c.registro_servidor()
        self.assertIn("DATA:|CANCEL SELF", reg)
        self.assertNotIn("depois da tecla", reg)

    def test_sem_servidor_fala_a_voz_gravada(self):
        c = self.caso(5)
        c.endereco = "unix_socket:" + os.path.join(c.tmp, "nenhum.sock")
        rc, _ = c.roda([fala("bom dia")])
        self.assertEqual(rc, 0)
        self.assertTrue(any(l.startswith("tipo 5 (Speech Dispatcher) n\u00e3o partiu: nenhum servidor de fala em ")
                            for l in c.linhas("voz")))
        self.assertGreater(segundos(c.wav), 0.2)  # a voz gravada falou

    def test_servidor_que_nao_responde_nao_prende_o_programa(self):
        c = self.caso(54)
        caminho = os.path.join(c.tmp, "mudo.sock")
        mudo = ServidorMudo(caminho)
        try:
            c.endereco = "unix_socket:" + caminho
            rc, _ = c.roda([fala("bom dia")])
        finally:
            mudo.fecha()
        self.assertEqual(rc, 0)
        self.assertTrue(any("n\u00e3o respondeu" in l for l in c.linhas("voz")))
        self.assertGreater(segundos(c.wav), 0.2)


if __name__ == "__main__":
    ROTIX = sys.argv[1]
    PASTA = sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
