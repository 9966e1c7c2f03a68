#!/usr/bin/env python3
"""A rádio para viver com ela: o relatório no mesmo processo, a rádio que segue
tocando, os favoritos (Ctrl+D, F2, Enter, Delete), os recentes, as listas em
disco e as configurações faladas, contra o diretório aberto de exemplo e o
site de exemplo (que transmite as rádios), com a frente texto e na janela sob
um Xvfb sem gerenciador de janelas.

  radios_teste.py SINTONIZA RAIZ_DO_REPOSITORIO [nome do caso...]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SINTONIZA = None
REPO = None

ESC = "\x1b[27u"
F2 = "\x1bOQ"
ABAIXO = "\x1b[B"
FIM = "\x1b[F"
APAGA = "\x1b[3~"
CTRL_ABAIXO = "\x1b[1;5B"
CTRL_F4 = "\x1b[1;5S"
F9 = "\x1b[20~"
F10 = "\x1b[21~"
ACIMA = "\x1b[A"


class Ambiente:
    """Os dois servidores de exemplo, um drive C:, as pastas XDG e o registro."""

    def __init__(self, caso):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-radios-")
        caso.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        cert = os.path.join(self.tmp, "cert")
        subprocess.run([os.path.join(REPO, "demo", "certificados.sh"), cert], check=True)
        self.ca = os.path.join(cert, "ac.pem")
        site = self._sobe(caso, [os.path.join(REPO, "demo", "servidor.py"), "--pasta",
                                 os.path.join(REPO, "demo", "site")], cert)
        self.porta_site = site
        aberto = self._sobe(caso, [os.path.join(REPO, "demo", "diretorio.py"), "--base",
                                   f"http://127.0.0.1:{site}"], cert)
        self.raiz = os.path.join(self.tmp, "c")
        self.config = os.path.join(self.tmp, "config")
        self.dados = os.path.join(self.tmp, "dados")
        os.makedirs(os.path.join(self.config, "Ouvira"))
        os.makedirs(os.path.join(self.dados, "sintoniza"))
        self.ini = os.path.join(self.config, "Ouvira", "Ouvira.ini")
        with open(self.ini, "wb") as f:
            f.write(f"; as minhas configurações\r\n[SINTONIZA]\r\nSERVIDORABERTO=https://127.0.0.1:{aberto}\r\n"
                    "\r\n[OUVIRA]\r\n; vazio de propósito\r\nPROG.HTM=\r\n".encode("cp1252"))
        self.registro = os.path.join(self.tmp, "registro.txt")
        self.wav = os.path.join(self.tmp, "som.wav")
        self.p = None
        caso.addCleanup(self.mata)

    def _sobe(self, caso, comando, cert):
        saida = os.path.join(self.tmp, f"porta-{len(os.listdir(self.tmp))}")
        with open(saida, "w") as f:
            p = subprocess.Popen([sys.executable, *comando, "--certificado", os.path.join(cert, "servidor.pem"),
                                  "--chave", os.path.join(cert, "servidor.key")], stdout=f,
                                 env=dict(os.environ, TMPDIR=self.tmp))  # morto, não apaga o que fez em TMPDIR
        caso.addCleanup(p.wait)
        caso.addCleanup(p.kill)
        for _ in range(200):
            if os.path.getsize(saida) > 0:
                break
            time.sleep(0.05)
        with open(saida) as f:
            return int(f.read().split()[1])

    def ambiente(self):
        env = dict(os.environ, HOME=self.tmp, XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=self.dados,
                   XDG_CACHE_HOME=os.path.join(self.tmp, "cache"), SSL_CERT_FILE=self.ca, TERM="xterm")
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "SINTONIZA_CONSOLE", "SINTONIZA_AUDIO", "SINTONIZA_RAIZ",
                  "SINTONIZA_REGISTRO", "SINTONIZA_LEITOR"):
            env.pop(k, None)
        return env

    def inicia(self, console="texto", env_extra=None):
        if os.path.exists(self.registro):
            os.remove(self.registro)
        env = self.ambiente()
        env.update(env_extra or {})
        self.p = subprocess.Popen([SINTONIZA, f"--console={console}", f"--audio=arquivo:{self.wav}",
                                   f"--raiz={self.raiz}", f"--registro={self.registro}"], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, env=env)

    def digita(self, texto):
        self.p.stdin.write(texto.encode("utf-8"))
        self.p.stdin.flush()

    def termina(self):
        self.p.stdin.close()
        codigo = self.p.wait(timeout=60)
        self.p = None
        return codigo

    def mata(self):
        if self.p and self.p.poll() is None:
            self.p.kill()
            self.p.wait()

    def linhas(self):
        try:
            with open(self.registro, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def espera(self, linha, vezes=1, tempo=60):
        fim = time.time() + tempo
        while time.time() < fim:
            if self.linhas().count(linha) >= vezes:
                return True
            time.sleep(0.05)
        return False

    def espera_comeco(self, comeco, tempo=60):
        fim = time.time() + tempo
        while time.time() < fim:
            if any(l.startswith(comeco) for l in self.linhas()):
                return True
            time.sleep(0.05)
        return False

    def lista(self, nome):
        with open(os.path.join(self.dados, "sintoniza", nome), "rb") as f:
            return f.read()

    def relatorio_com_radio(self, caso, pesquisa="samba"):
        """Pesquisa, sem m3u, e para na primeira rádio do relatório."""
        self.digita(pesquisa + "\n")
        caso.assertTrue(self.espera("escreve: Deseja gerar m3u das rádios encontradas?"), self.linhas()[-20:])
        self.digita("n")
        caso.assertTrue(self.espera(f"fala: Sintoniza - dados encontrados na pesquisa por {pesquisa}"))
        self.digita(CTRL_ABAIXO)
        caso.assertTrue(self.espera("fala: Modelo do documento:"))
        self.digita(CTRL_ABAIXO)
        caso.assertTrue(self.espera("fala: 1. Samba de Raiz FM"))


PROMPT = "escreve: Entre com os dados para a pesquisa de rádios:"
URL_RAIZ = "/fluxo/samba-de-raiz-fm"


class Favoritos(unittest.TestCase):
    def test_ctrl_d_f2_enter_e_delete(self):
        amb = Ambiente(self)
        amb.inicia()
        amb.relatorio_com_radio(self)
        amb.digita("\x04")  # Ctrl+D
        self.assertTrue(amb.espera("fala: Samba de Raiz FM adicionada aos favoritos."), amb.linhas()[-10:])
        url = f"http://127.0.0.1:{amb.porta_site}{URL_RAIZ}"
        favs = amb.lista("favoritos.m3u").decode("utf-8")
        self.assertEqual(favs.splitlines()[0], "#EXTM3U")
        self.assertIn("#EXTINF:-1,Samba de Raiz FM\n#RADIOBROWSERUUID:", favs)
        self.assertTrue(favs.endswith(url + "\n"), favs)
        # Esc volta à pesquisa; F2 abre a lista com as partes anunciadas
        amb.digita(ESC)
        self.assertTrue(amb.espera(PROMPT, 2))
        amb.digita(F2)
        self.assertTrue(amb.espera("fala: Favoritos"), amb.linhas()[-10:])
        amb.digita(ABAIXO)
        self.assertTrue(amb.espera("fala: Samba de Raiz FM"))
        # Enter toca dizendo o nome uma vez e a lista fecha; a rádio entra nos recentes
        amb.digita("\r")
        self.assertTrue(amb.espera("midia: abre " + url), amb.linhas()[-10:])
        self.assertTrue(amb.espera("fala: Samba de Raiz FM", 2))
        time.sleep(1)
        self.assertEqual(amb.linhas().count("fala: Samba de Raiz FM"), 2, amb.linhas()[-15:])
        self.assertIn(url, amb.lista("recentes.m3u").decode("utf-8"))
        # de novo F2: "Rádios recentes" depois dos favoritos; Delete tira o favorito
        amb.digita(F2)
        self.assertTrue(amb.espera("fala: Favoritos", 2))
        amb.digita(ABAIXO)
        self.assertTrue(amb.espera("fala: Samba de Raiz FM", 3))
        amb.digita(APAGA)
        self.assertTrue(amb.espera("fala: Samba de Raiz FM retirada dos favoritos."))
        # a lista volta no mesmo lugar, agora o item seguinte
        self.assertTrue(amb.espera("fala: Rádios recentes"), amb.linhas()[-10:])
        self.assertEqual(amb.lista("favoritos.m3u"), b"#EXTM3U\n")
        amb.digita("\x1b[A")
        self.assertTrue(amb.espera("fala: Nenhuma rádio nos favoritos."))
        amb.digita(ESC)
        # a rádio segue: Ctrl+P na pesquisa a para
        amb.digita("\x10")
        self.assertTrue(amb.espera("fala: Rádio parada."))
        amb.digita("\n")
        self.assertEqual(amb.termina(), 0)

    def test_lista_de_outro_programa_e_lista_ilegivel(self):
        amb = Ambiente(self)
        url = f"http://127.0.0.1:{amb.porta_site}{URL_RAIZ}"
        with open(os.path.join(amb.dados, "sintoniza", "favoritos.m3u"), "wb") as f:
            f.write(("#EXTM3U\r\n#EXTINF:-1 tvg-logo=\"a,b.png\" group-title=\"Rádios\",Raiz do Samba\r\n"
                     f"{url}\r\nhttp://127.0.0.1:1/sem-nome\r\n").encode("utf-8"))
        lixo = b"\x00\x01binario\x00" * 10
        with open(os.path.join(amb.dados, "sintoniza", "recentes.m3u"), "wb") as f:
            f.write(lixo)
        amb.inicia()
        self.assertTrue(amb.espera(PROMPT))
        amb.digita(F2)
        aviso = ("escreve: A lista de rádios recentes não pôde ser lida e foi guardada como "
                 "recentes.m3u.ilegivel.")
        self.assertTrue(amb.espera("fala: Favoritos"), amb.linhas()[-10:])
        self.assertIn(aviso, amb.linhas())
        with open(os.path.join(amb.dados, "sintoniza", "recentes.m3u.ilegivel"), "rb") as f:
            self.assertEqual(f.read(), lixo)
        amb.digita(ABAIXO)
        self.assertTrue(amb.espera("fala: Raiz do Samba"))
        amb.digita(ABAIXO)  # sem #EXTINF: o endereço é o nome
        self.assertTrue(amb.espera("fala: http://127.0.0.1:1/sem-nome"))
        amb.digita(ESC)
        amb.digita(F2)
        self.assertTrue(amb.espera("fala: Favoritos", 2))
        self.assertEqual(amb.linhas().count(aviso), 1, "o aviso é dito uma vez")
        amb.digita(ABAIXO)
        self.assertTrue(amb.espera("fala: Raiz do Samba", 2))
        amb.digita("\r")
        self.assertTrue(amb.espera("midia: abre " + url))
        amb.digita("\x10")
        self.assertTrue(amb.espera("fala: Rádio parada."))
        amb.digita("\n")
        self.assertEqual(amb.termina(), 0)
        # a lista do outro programa fica como estava; os recentes recomeçam com a rádio tocada
        self.assertIn(b"tvg-logo", amb.lista("favoritos.m3u"))
        self.assertEqual(amb.lista("recentes.m3u").decode("utf-8"), f"#EXTM3U\n#EXTINF:-1,Raiz do Samba\n{url}\n")


class TeclasDaRadio(unittest.TestCase):
    def test_volume_o_que_toca_gravacao_e_desligamento_na_pesquisa(self):
        amb = Ambiente(self)
        amb.inicia(env_extra={"SINTONIZA_MINUTO_MS": "200"})
        amb.relatorio_com_radio(self)
        amb.digita("\r")
        self.assertTrue(amb.espera("midia: tocando"), amb.linhas()[-10:])
        amb.digita(ESC)
        self.assertTrue(amb.espera(PROMPT, 2))
        # F9 e F10 são da rádio em qualquer espera: não chegam ao campo
        amb.digita(F9 + F9)
        self.assertTrue(amb.espera("fala: Volume 80 por cento"), amb.linhas()[-10:])
        amb.digita(F10 + F10 + F10)
        self.assertTrue(amb.espera("fala: Volume 100 por cento", 2), amb.linhas()[-10:])
        amb.digita(F9)
        self.assertTrue(amb.espera("fala: Volume 90 por cento", 3))  # 90, 80; 90, 100, 100; 90
        with open(amb.ini, "rb") as f:
            self.assertIn(b"VOLUME=90\r\n", f.read())
        # Ctrl+O: a estação, há quanto tempo toca
        amb.digita("\x0f")
        self.assertTrue(amb.espera_comeco("fala: tocando há "), amb.linhas()[-10:])
        # Ctrl+R grava a rádio que toca, em Música/Sintoniza, até o segundo Ctrl+R
        amb.digita("\x12")
        self.assertTrue(amb.espera("fala: Gravando Samba de Raiz FM."), amb.linhas()[-10:])
        time.sleep(2)
        amb.digita("\x12")
        self.assertTrue(amb.espera_comeco("fala: Gravação salva: "), amb.linhas()[-10:])
        self.assertTrue([l for l in amb.linhas() if l.startswith("fala: Gravação salva: ")][0].endswith(
            ", em Music/Sintoniza."), amb.linhas()[-5:])
        gravados = os.listdir(os.path.join(amb.tmp, "Music", "Sintoniza"))
        self.assertEqual(len(gravados), 1, gravados)
        self.assertRegex(gravados[0], r"^Samba de Raiz FM \d{4}-\d\d-\d\d \d\dh\d\d\.mp3$")
        self.assertGreater(os.path.getsize(os.path.join(amb.tmp, "Music", "Sintoniza", gravados[0])), 4000)
        # F2, desligar em 15 minutos (com o minuto de 200 ms: 3 s), e o que toca diz quando desliga
        amb.digita(F2)
        self.assertTrue(amb.espera("fala: Nenhuma rádio nos favoritos."))
        amb.digita(FIM)  # End bipa, e o bip joga fora as teclas que esperam: Acima vai depois
        self.assertTrue(amb.espera("fala: Configurações"))
        amb.digita(ACIMA)
        self.assertTrue(amb.espera("fala: Desligar em 15, 30, 60 ou 90 minutos"), amb.linhas()[-10:])
        amb.digita("\r")
        self.assertTrue(amb.espera("fala: 15 minutos"))
        amb.digita("\r")
        self.assertTrue(amb.espera("fala: A rádio desliga em 15 minutos."))
        amb.digita("\x0f")
        self.assertTrue(amb.espera_comeco("fala: desliga em "), amb.linhas()[-10:])
        self.assertTrue(amb.espera("fala: Rádio desligada.", tempo=30), amb.linhas()[-10:])
        # desligada, Ctrl+P já não é da rádio: a pesquisa termina com Enter
        amb.digita("\n")
        self.assertEqual(amb.termina(), 0)
        self.assertEqual(amb.linhas().count("escreve: Entre com os dados para a pesquisa de rádios:"), 2)


class Diretorio(unittest.TestCase):
    def test_detalhes_da_radio_e_voto_pela_lista(self):
        amb = Ambiente(self)
        amb.inicia()
        amb.relatorio_com_radio(self)
        # Ctrl+I (Tab): o que o diretório deu, dito e mostrado numa lista
        amb.digita("\t")
        for frase in ("MP3, 128 kbit/s", "Brasil, Rio de Janeiro, português", "300 votos, 5200 cliques",
                      "funcionou pela última vez há 3 dias", "página: https://samba-de-raiz-fm.exemplo.com.br/"):
            self.assertTrue(amb.espera("fala: " + frase), (frase, amb.linhas()[-12:]))
        amb.digita(ESC)
        amb.digita("\r")
        self.assertTrue(amb.espera("midia: tocando"))
        # F2: votar na rádio que toca; o diretório responde, e um segundo voto é recusado
        for resposta in ("Voto registrado no diretório de rádios.",
                         "Você já votou nesta rádio nos últimos 10 minutos."):
            amb.digita(F2)
            self.assertTrue(amb.espera_comeco("fala: Nenhuma rádio nos favoritos."))
            amb.digita(ABAIXO + ABAIXO + ABAIXO)
            self.assertTrue(amb.espera_comeco("fala: Votar nesta rádio: Samba de Raiz FM"), amb.linhas()[-8:])
            amb.digita("\r")
            self.assertTrue(amb.espera("fala: " + resposta), amb.linhas()[-8:])
        amb.digita(ESC + "\x10")
        self.assertTrue(amb.espera("fala: Rádio parada."))
        amb.digita("\n")
        self.assertEqual(amb.termina(), 0)


class Configuracoes(unittest.TestCase):
    def test_velocidade_da_pesquisa_vale_no_relatorio_e_a_gravada_na_partida(self):
        amb = Ambiente(self)
        amb.inicia()
        self.assertTrue(amb.espera(PROMPT))
        self.assertEqual([l for l in amb.linhas() if l.startswith("voz: velocidade")], ["voz: velocidade 3"])
        # Ctrl+F4 5 na pergunta: o relatório fala na mesma velocidade (a fala não recomeça)
        amb.digita(CTRL_F4 + "5")
        self.assertTrue(amb.espera("voz: velocidade 5"))
        amb.relatorio_com_radio(self)
        self.assertEqual([l for l in amb.linhas() if l.startswith("voz: velocidade")][-1], "voz: velocidade 5")
        amb.digita(ESC)
        self.assertTrue(amb.espera(PROMPT, 2))
        # F2, Configurações, Velocidade, 4: vale na hora e fica no Ouvira.ini
        amb.digita(F2)
        self.assertTrue(amb.espera("fala: Nenhuma rádio nos favoritos."))
        amb.digita(FIM)
        self.assertTrue(amb.espera("fala: Configurações"))
        amb.digita("\r")
        self.assertTrue(amb.espera("fala: Voz: voz gravada"))
        amb.digita(ABAIXO)
        self.assertTrue(amb.espera("fala: Velocidade: 5"))
        amb.digita("\r")
        self.assertTrue(amb.espera("fala: 5"))  # as escolhas abrem na que vale
        amb.digita("\x1b[A\r")
        self.assertTrue(amb.espera("voz: velocidade 4"), amb.linhas()[-15:])
        self.assertTrue(amb.espera("fala: Velocidade: 4"))
        amb.digita(ESC + ESC + "\n")
        self.assertEqual(amb.termina(), 0)
        with open(amb.ini, "rb") as f:
            ini = f.read()
        # as outras linhas, os comentários, a ordem e os fins de linha ficam
        self.assertTrue(ini.startswith("; as minhas configurações\r\n[SINTONIZA]\r\n".encode("cp1252")), ini)
        self.assertIn("[OUVIRA]\r\n; vazio de propósito\r\nPROG.HTM=\r\n".encode("cp1252"), ini)
        self.assertIn(b"[TRADUTOR]\r\nVELOCIDADE=4\r\n", ini)
        # na próxima partida a velocidade gravada vale
        amb.inicia()
        self.assertTrue(amb.espera(PROMPT))
        self.assertIn("voz: velocidade 4", amb.linhas())
        amb.digita("\n")
        self.assertEqual(amb.termina(), 0)


class JanelaSemGerenciador(unittest.TestCase):
    """Na janela sob um Xvfb sem gerenciador de janelas, o relatório fica na mesma
    janela e as teclas chegam à pesquisa depois dele."""

    def setUp(self):
        if not shutil.which("Xvfb") or not shutil.which("xdotool"):
            self.skipTest("sem Xvfb ou xdotool")
        leitura, escrita = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(escrita), "-screen", "0", "1024x768x24", "-nolisten",
                                      "tcp"], pass_fds=(escrita,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(escrita)
        with os.fdopen(leitura) as f:
            self.display = ":" + f.readline().strip()
        self.addCleanup(self.xvfb.wait)
        self.addCleanup(self.xvfb.kill)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display), check=True)

    def test_relatorio_na_mesma_janela_e_teclas_depois_dele(self):
        amb = Ambiente(self)
        amb.inicia("janela", {"DISPLAY": self.display})
        self.assertTrue(amb.espera(PROMPT))
        self.xdotool("type", "--delay", "60", "samba")
        self.xdotool("key", "Return")
        self.assertTrue(amb.espera("escreve: Deseja gerar m3u das rádios encontradas?"))
        self.xdotool("type", "n")
        self.assertTrue(amb.espera("fala: Sintoniza - dados encontrados na pesquisa por samba"))
        janelas = subprocess.run(["xdotool", "search", "--name", "."], env=dict(os.environ, DISPLAY=self.display),
                                 stdout=subprocess.PIPE, text=True).stdout.split()
        self.assertEqual(len(janelas), 1, "o relatório não abre outra janela")
        self.xdotool("key", "Escape")
        self.assertTrue(amb.espera(PROMPT, 2))
        self.xdotool("type", "--delay", "60", "ok")
        self.assertTrue(amb.espera("letra: k"), amb.linhas()[-10:])
        self.xdotool("key", "BackSpace", "BackSpace", "Return")
        self.assertTrue(amb.espera("escreve: Até logo."))
        self.assertEqual(amb.termina(), 0)


if __name__ == "__main__":
    SINTONIZA = os.path.abspath(sys.argv[1])
    REPO = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
