#!/usr/bin/env python3
"""De ponta a ponta: o sintoniza contra o diretório de rádios de exemplo.

Um servidor local (HTTPS com uma autoridade feita para o teste, e HTTP na
mesma porta) serve demo/site; o sintoniza roda com a frente texto (as teclas
vêm da entrada padrão) ou, num caso, no terminal dentro do tmux. O relatório
abre no redato (que lê a mesma entrada e escreve no mesmo registro); Esc
volta para uma nova pesquisa.

  aplicativo_teste.py SINTONIZA RAIZ_DO_REPOSITORIO [nome do caso...]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

# Esc como o terminal o manda com as teclas informadas (CSI u): chega inteiro,
# sem depender do tempo que separa um Esc sozinho do começo de uma sequência.
ESC = "\x1b[27u"

SINTONIZA = None
REPO = None


class Ambiente:
    """Servidor de exemplo, drive C: e configurações de um caso."""

    def __init__(self, sem_servidor=False):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-app-")
        self.raiz = os.path.join(self.tmp, "c")
        self.config = os.path.join(self.tmp, "config")
        os.makedirs(os.path.join(self.config, "Ouvira"))
        cert = os.path.join(self.tmp, "cert")
        subprocess.run([os.path.join(REPO, "demo", "certificados.sh"), cert], check=True)
        self.ca = os.path.join(cert, "ac.pem")
        self.servidor = None
        if sem_servidor:
            self.porta = self._porta_fechada()
        else:
            saida = os.path.join(self.tmp, "porta")
            with open(saida, "w") as f:
                self.servidor = subprocess.Popen(
                    [sys.executable, os.path.join(REPO, "demo", "servidor.py"), "--pasta",
                     os.path.join(REPO, "demo", "site"), "--certificado", os.path.join(cert, "servidor.pem"),
                     "--chave", os.path.join(cert, "servidor.key")], stdout=f,
                    env=dict(os.environ, TMPDIR=self.tmp))  # morto, não apaga as partes HLS que fez em TMPDIR
            for _ in range(100):
                if os.path.getsize(saida) > 0:
                    break
                time.sleep(0.05)
            with open(saida) as f:
                self.porta = int(f.read().split()[1])
        with open(os.path.join(self.config, "Ouvira", "Ouvira.ini"), "w", newline="\r\n") as f:
            f.write(f"[SINTONIZA]\nSITE=127.0.0.1:{self.porta}\nDOMINIO=diretorio.exemplo\n")
        self.wav = os.path.join(self.tmp, "fala.wav")
        self.registro = os.path.join(self.tmp, "registro.txt")

    @staticmethod
    def _porta_fechada():
        import socket
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        p = s.getsockname()[1]
        s.close()
        return p

    def ambiente(self):
        env = dict(os.environ)
        env.update({"HOME": self.tmp, "XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": os.path.join(self.tmp, "dados"),
                    "SSL_CERT_FILE": self.ca, "TERM": "xterm-256color"})
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "SINTONIZA_CONSOLE", "SINTONIZA_AUDIO", "SINTONIZA_RAIZ",
                  "SINTONIZA_REGISTRO", "SINTONIZA_LEITOR"):
            env.pop(k, None)
        return env

    def argumentos(self):
        return [SINTONIZA, "--console=texto", f"--audio=arquivo:{self.wav}", f"--raiz={self.raiz}",
                f"--registro={self.registro}"]

    def roda(self, entrada, tempo=120, antes=()):
        """Roda com a frente texto (depois do comando `antes`, como unshare);
        devolve (código, saída em texto)."""
        r = subprocess.run([*antes, *self.argumentos()], input=entrada.encode("utf-8"), stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=self.ambiente(), timeout=tempo)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def registro_linhas(self):
        try:
            with open(self.registro, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def espera_registro(self, linha, vezes=1, tempo=60):
        """Espera o registro ter a linha (inteira) ao menos `vezes` vezes."""
        fim = time.time() + tempo
        while time.time() < fim:
            if self.registro_linhas().count(linha) >= vezes:
                return True
            time.sleep(0.05)
        return False

    def arquivo(self, caminho_relativo):
        with open(os.path.join(self.raiz, caminho_relativo), "rb") as f:
            return f.read()

    def fecha(self):
        if self.servidor:
            self.servidor.kill()
            self.servidor.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def sem_rede():
    """O comando que roda um programa num namespace de rede próprio, sem
    interface nenhuma (nem a de laço): nada sai da máquina, nem uma consulta
    DNS. None quando o sistema não deixa criar um."""
    for comando in (["unshare", "-n"], ["unshare", "-rn"]):
        try:
            if subprocess.run([*comando, "true"], stderr=subprocess.DEVNULL).returncode == 0:
                return comando
        except FileNotFoundError:
            return None
    return None


def filhos(pid):
    """Os processos filhos de pid (pelo /proc), sem os zumbis."""
    r = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open(f"/proc/{d}/stat") as f:
                campos = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(campos[1]) == pid and campos[0] != "Z":
            r.append(int(d))
    return r


def amostras_do_wav(wav):
    """As amostras de 16 bits do bloco de dados do WAV."""
    with open(wav, "rb") as f:
        dados = f.read()
    i = dados.find(b"data")
    n = struct.unpack_from("<I", dados, i + 4)[0]
    corpo = dados[i + 8:i + 8 + n]
    return [v for (v,) in struct.iter_unpack("<h", corpo[: len(corpo) // 2 * 2])]


def amostras_mudadas(antes, depois):
    """Quantas amostras um fluxo misturado mudou ou acrescentou entre dois momentos do WAV."""
    mudadas = sum(1 for a, b in zip(antes, depois) if a != b)
    return mudadas + max(0, len(depois) - len(antes))


def amostras_com_som(wav):
    """Quantas amostras de 16 bits do WAV passam de um limiar de silêncio."""
    with open(wav, "rb") as f:
        dados = f.read()
    assert dados[:4] == b"RIFF" and dados[8:12] == b"WAVE", "WAV inválido"
    i = dados.find(b"data")
    n = struct.unpack_from("<I", dados, i + 4)[0]
    corpo = dados[i + 8:i + 8 + n]
    return sum(1 for (v,) in struct.iter_unpack("<h", corpo[: len(corpo) // 2 * 2]) if abs(v) > 1000)


class Aplicativo(unittest.TestCase):
    def setUp(self):
        self.amb = Ambiente()

    def tearDown(self):
        self.amb.fecha()

    def test_rock_nacional_relatorio_e_m3u(self):
        # Enter na pergunta do m3u pergunta de novo; "s" gera; Esc sai do redato; Enter vazio termina
        codigo, saida = self.amb.roda(f"rock nacional\n\ns\n{ESC}\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("7 resultados encontrados", saida)
        self.assertEqual(saida.count("Deseja gerar m3u das rádios encontradas?"), 2, saida)
        with open(os.path.join(os.path.dirname(__file__), "rock-nacional.info"), "rb") as f:
            esperado = f.read()
        esperado = esperado.replace(b"{PORTA}", str(self.amb.porta).encode())
        self.assertEqual(self.amb.arquivo("sintoniza/temp/radios.info"), esperado)
        m3u = self.amb.arquivo("sintoniza/m3u/rock nacional/Rádio A B - Rio de Janeiro.m3u")
        self.assertEqual(m3u, b"https://streaming.exemplo.com.br/radio-ab/live\r\n")
        pasta = os.path.join(self.amb.raiz, "sintoniza", "m3u", "rock nacional")
        self.assertEqual(len(os.listdir(pasta)), 3)
        self.assertIn("Até logo.", saida)
        self.assertGreater(amostras_com_som(self.amb.wav), 11025, "a fala produziu som")

    def test_relatorio_no_mesmo_processo_e_a_radio_segue_na_pesquisa(self):
        amb = self.amb
        saida = open(os.path.join(amb.tmp, "saida.txt"), "wb")
        p = subprocess.Popen(amb.argumentos(), stdin=subprocess.PIPE, stdout=saida, stderr=subprocess.STDOUT,
                             env=amb.ambiente())

        def digita(texto):
            p.stdin.write(texto.encode("utf-8"))
            p.stdin.flush()

        try:
            digita("samba\n")
            self.assertTrue(amb.espera_registro("escreve: Deseja gerar m3u das rádios encontradas?"))
            digita("n")
            # o relatório abre no visualizador do próprio programa, que fala a primeira linha
            primeira = "fala: Sintoniza - dados encontrados na pesquisa por samba"
            self.assertTrue(amb.espera_registro(primeira), amb.registro_linhas()[-20:])
            self.assertEqual(filhos(p.pid), [], "nenhum processo filho mostra o relatório")
            digita("\x1b[1;5B")  # Ctrl+Abaixo: o próximo parágrafo
            self.assertTrue(amb.espera_registro("fala: Modelo do documento:"))
            digita("\x1b[1;5B")  # a primeira rádio
            self.assertTrue(amb.espera_registro("fala: 1. Samba FM 1"))
            # Enter toca a transmissão de exemplo do diretório; Esc sai com a rádio tocando
            digita("\r")
            self.assertTrue(amb.espera_registro("fala: Samba FM 1"))
            self.assertTrue(amb.espera_registro("midia: abre " + f"http://127.0.0.1:{amb.porta}/fluxo/samba-01"))
            time.sleep(2)
            digita(ESC)
            prompt = "escreve: Entre com os dados para a pesquisa de rádios:"
            self.assertTrue(amb.espera_registro(prompt, 2), amb.registro_linhas()[-20:])
            # na pergunta da pesquisa a rádio segue tocando: o som dela continua chegando ao WAV
            antes = amostras_do_wav(amb.wav)
            time.sleep(2)
            self.assertGreater(amostras_mudadas(antes, amostras_do_wav(amb.wav)), 22050, "a rádio segue na pesquisa")
            # Ctrl+P é da rádio (não chega ao campo): ela para
            digita("\x10")
            self.assertTrue(amb.espera_registro("fala: Rádio parada."))
            time.sleep(0.5)
            parada = amostras_do_wav(amb.wav)
            time.sleep(1)
            self.assertEqual(amostras_mudadas(parada, amostras_do_wav(amb.wav)), 0, "a rádio parou")
            digita("\n")
            self.assertEqual(p.wait(timeout=60), 0)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
            p.stdin.close()
            saida.close()
        # um só registro, na ordem: a pesquisa, o relatório, a rádio, de novo a pesquisa e a rádio parada
        linhas = amb.registro_linhas()
        ordem = [linhas.index("escreve: Mostrando resultado."), linhas.index("titulo: redato - radios.info"),
                 linhas.index(primeira), linhas.index("fala: Samba FM 1"),
                 len(linhas) - 1 - linhas[::-1].index(prompt), linhas.index("fala: Rádio parada.")]
        self.assertEqual(ordem, sorted(ordem), linhas)
        # o nome da estação é dito uma vez; o título da janela o leva enquanto ela toca
        self.assertEqual(linhas.count("fala: Samba FM 1"), 1, linhas)
        self.assertIn("titulo: redato - radios.info - Samba FM 1", linhas)

    def test_jazz_tres_paginas_sem_m3u(self):
        codigo, saida = self.amb.roda(f"jazz\nn\n{ESC}\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("47 resultados encontrados", saida)
        rel = self.amb.arquivo("sintoniza/temp/radios.info").decode("cp1252")
        linhas = rel.split("\r\n")
        numeradas = [l for l in linhas if l[:1].isdigit() and ". Rádio Jazz" in l]
        self.assertEqual([int(l.split(".")[0]) for l in numeradas], list(range(1, 48)))
        self.assertIn("Streamings encontrados: 38, num total de 47", rel)
        self.assertIn("80% resolvido", rel)
        self.assertFalse(os.path.exists(os.path.join(self.amb.raiz, "sintoniza", "m3u", "jazz")))

    def test_uma_e_duas_paginas(self):
        for busca, total in (("samba", 22), ("forro", 23)):
            codigo, saida = self.amb.roda(f"{busca}\nn\n{ESC}\n")
            self.assertEqual(codigo, 0, saida)
            self.assertIn(f"{total} resultados encontrados", saida)
            rel = self.amb.arquivo("sintoniza/temp/radios.info").decode("cp1252")
            self.assertIn(f"{total}. ", rel)
            self.assertNotIn(f"{total + 1}. ", rel)

    def test_nenhum_resultado_e_pagina_sem_contagem(self):
        codigo, saida = self.amb.roda("nada\n\n")
        self.assertEqual(codigo, 0, saida)
        self.assertIn("Nenhum resultado foi encontrado.", saida)
        codigo, saida = self.amb.roda("quebrada\n")
        self.assertEqual(codigo, 5, saida)
        self.assertIn("Erro no aplicativo sintoniza.\nNão foi possível obter o valor da variável $encontradas.\n"
                      "Encerrando...", saida)
        self.assertNotIn("Fim do script", saida)


class AplicativoNoTerminal(unittest.TestCase):
    """O sintoniza na frente terminal, dentro do tmux, com as teclas digitadas."""

    def setUp(self):
        self.amb = Ambiente()
        self.soquete = os.path.join(self.amb.tmp, "tmux")

    def tearDown(self):
        subprocess.run(["tmux", "-S", self.soquete, "kill-server"], stderr=subprocess.DEVNULL)
        self.amb.fecha()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.soquete, *args], stdout=subprocess.PIPE, check=True).stdout.decode()

    def espera_tela(self, texto, vezes=1, tempo=60):
        fim = time.time() + tempo
        while time.time() < fim:
            tela = self.tmux("capture-pane", "-p", "-t", "app")
            if tela.count(texto) >= vezes:
                return tela
            time.sleep(0.1)
        self.fail(f"a tela não mostrou {texto!r}:\n{tela}")

    def test_pesquisa_pelo_teclado_do_terminal(self):
        env = self.amb.ambiente()
        variaveis = " ".join(f"{k}='{env[k]}'" for k in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "SSL_CERT_FILE"))
        comando = (f"env {variaveis} TERM=xterm {SINTONIZA} --console=terminal --audio=arquivo:{self.amb.wav} "
                   f"--raiz={self.amb.raiz}; echo SAIU $?; sleep 60")
        self.tmux("new-session", "-d", "-s", "app", "-x", "80", "-y", "25", comando)
        self.espera_tela("Entre com os dados para a pesquisa de rádios:")
        self.tmux("send-keys", "-t", "app", "-l", "rock nacional")
        self.tmux("send-keys", "-t", "app", "Enter")
        tela = self.espera_tela("Deseja gerar m3u das rádios encontradas?")
        self.assertIn("7 resultados encontrados", tela)
        self.tmux("send-keys", "-t", "app", "n")
        # o relatório abre no redato, no mesmo terminal; Esc volta e a pesquisa recomeça
        tela = self.espera_tela(" radios.info - linha 1 de 54")
        self.assertIn("Sintoniza - dados encontrados na pesquisa por rock nacional", tela)
        self.tmux("send-keys", "-t", "app", "Escape")
        self.espera_tela("Entre com os dados para a pesquisa de rádios:", vezes=2)
        self.tmux("send-keys", "-t", "app", "Enter")
        self.espera_tela("SAIU 0")
        relatorio = self.amb.arquivo("sintoniza/temp/radios.info").decode("cp1252")
        self.assertIn("Streamings encontrados: 3, num total de 7\r\n42% resolvido\r\n", relatorio)
        self.assertFalse(os.path.exists(os.path.join(self.amb.raiz, "sintoniza", "m3u", "rock nacional")))
        self.assertGreater(amostras_com_som(self.amb.wav), 11025)


class AplicativoSemServidor(unittest.TestCase):
    def test_pesquisa_inalcancavel(self):
        amb = Ambiente(sem_servidor=True)
        try:
            codigo, saida = amb.roda("jazz\n")
            self.assertEqual(codigo, 4, saida)
            self.assertIn("Erro ao realizar a pesquisa.\nVerifique sua conexão com a internet.", saida)
            self.assertNotIn("Fim do script", saida)
        finally:
            amb.fecha()

    def test_site_escolhido_sem_endereco(self):
        amb = Ambiente(sem_servidor=True)
        try:
            with open(os.path.join(amb.config, "Ouvira", "Ouvira.ini"), "w", newline="\r\n") as f:
                f.write("[SINTONIZA]\nDIRETORIO=SITE\n")
            codigo, saida = amb.roda("")
            self.assertEqual(codigo, 3)
            self.assertIn("não está configurado", saida)
            self.assertIn(f"por exemplo em {amb.config}/Ouvira/Ouvira.ini:", saida)
            with open(amb.registro, encoding="utf-8") as f:
                self.assertIn("fala: O endereço do diretório de rádios não está configurado.", f.read())
        finally:
            amb.fecha()

    def test_sem_configuracao_vai_ao_diretorio_aberto(self):
        # sem Ouvira.ini o programa procura no diretório aberto; num namespace de
        # rede próprio a consulta não sai da máquina e falha sempre: diz e pede
        # outra pesquisa
        isolado = sem_rede()
        if isolado is None:
            self.skipTest("sem namespace de rede próprio (unshare), a pesquisa iria à rede de verdade")
        amb = Ambiente(sem_servidor=True)
        try:
            os.remove(os.path.join(amb.config, "Ouvira", "Ouvira.ini"))
            codigo, saida = amb.roda("samba\n\n", antes=isolado)
            self.assertEqual(codigo, 0, saida)
            self.assertIn("Não foi possível consultar o diretório de rádios.", saida)
            self.assertEqual(saida.count("Entre com os dados para a pesquisa de rádios:"), 2, saida)
            self.assertIn("Até logo.", saida)
        finally:
            amb.fecha()


def sons_da_hora(h):
    """Os sons da hora como a voz gravada a diz (os números vão em "palavra:")."""
    sons = ["_hora" if h.tm_hour < 2 else "_horas"]
    if h.tm_min:
        sons.append("_minuto" if h.tm_min < 2 else "_minutos")
    return sons


def sons_da_data(h):
    dias = ["_Segunda", "_Terca", "_Quarta", "_Quinta", "_Sexta", "_Sabado", "_Domingo"]  # tm_wday: 0 = segunda
    meses = ["Janeiro", "Fevereiro", "Marco", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro", "Outubro",
             "Novembro", "Dezembro"]
    sons = [dias[h.tm_wday]] + (["_primeir"] if h.tm_mday == 1 else [])
    sons += ["_de", "_" + meses[h.tm_mon - 1][:7], "_de"] + (["_e"] if h.tm_year > 2000 else [])
    return sons


class PerguntaDaPesquisa(unittest.TestCase):
    """As teclas da pergunta da pesquisa que o README promete: Esc termina o
    programa como a linha vazia; F8 e Ctrl+F8 dizem a hora e a data e a
    pergunta continua."""

    CASOS = [
        # nome, o que se digita, os sons ditos depois da pergunta
        ("esc_termina", ESC, lambda: []),
        ("linha_vazia_termina", "\n", lambda: []),
        ("f8_diz_a_hora", "\x1b[19~" + ESC, lambda: sons_da_hora(time.localtime())),
        ("ctrl_f8_diz_a_data", "\x1b[19;5~" + ESC, lambda: sons_da_data(time.localtime())),
    ]

    def test_teclas(self):
        for nome, entrada, sons in self.CASOS:
            with self.subTest(nome):
                amb = Ambiente(sem_servidor=True)
                try:
                    antes = sons()
                    codigo, saida = amb.roda(entrada, tempo=60)
                    self.assertEqual(codigo, 0, saida)
                    self.assertEqual(saida.count("Entre com os dados para a pesquisa de rádios:"), 1, saida)
                    self.assertIn("Até logo.", saida)
                    linhas = amb.registro_linhas()
                    pergunta = max(i for i, l in enumerate(linhas) if "ENTRE_COM_OS_DADOS" in l)
                    fim = next(i for i, l in enumerate(linhas) if l == "escreve: Até logo.")
                    ditos = [l[5:] for l in linhas[pergunta + 1:fim] if l.startswith("som: ")]
                    # a hora pode virar no meio: vale a de antes ou a de depois
                    self.assertIn(ditos, (antes, sons()), "\n".join(linhas))
                finally:
                    amb.fecha()


if __name__ == "__main__":
    SINTONIZA = os.path.abspath(sys.argv[1])
    REPO = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
