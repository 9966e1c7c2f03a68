#!/usr/bin/env python3
"""O pacote Debian de ponta a ponta (como root; sem root o teste é pulado).

Empacota a pasta de construção já pronta (pacote/constroi-deb.sh, que passa o
lintian), instala o pacote com o apt-get, roda o sintoniza instalado, pelo
PATH, com um HOME limpo contra a imitação do diretório aberto (demo/), confere
manuais, entrada de menu e AppStream, e remove o pacote: nada dele fica fora
do HOME.

  pacote_teste.py PASTA_DE_CONSTRUCAO RAIZ_DO_REPOSITORIO
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

CONSTRUCAO = None
REPO = None
PULA = 77  # código que o ctest conta como teste pulado

ID = "br.sintoniza.Sintoniza"
PROGRAMAS = ("sintoniza", "sintoniza-anterior", "rotix", "redato")
ESC = "\x1b[27u"  # Esc com as teclas informadas (CSI u): chega inteiro


def roda(args, **kw):
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    r = subprocess.run(args, **kw)
    return r.returncode, (r.stdout or b"").decode("utf-8", "replace"), (r.stderr or b"").decode("utf-8", "replace")


def instalado():
    codigo, saida, _ = roda(["dpkg-query", "-W", "-f=${Status}", "sintoniza"])
    return codigo == 0 and "ok installed" in saida


def ambiente_apt():
    return dict(os.environ, DEBIAN_FRONTEND="noninteractive")


class Pacote(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="sintoniza-pacote-")
        os.chmod(self.tmp, 0o755)  # o _apt lê o .deb daqui
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.addCleanup(self.remove_se_ficou)

    def remove_se_ficou(self):
        if instalado():
            roda(["apt-get", "purge", "-y", "-qq", "sintoniza"], env=ambiente_apt())

    def constroi(self):
        saida = os.path.join(self.tmp, "deb")
        # o lintian deixa um arquivo temporário seu em TMPDIR: o da pasta do caso
        codigo, out, err = roda([os.path.join(REPO, "pacote", "constroi-deb.sh"), "--construcao", CONSTRUCAO,
                                 "--saida", saida], env=dict(os.environ, TMPDIR=self.tmp))
        self.assertEqual(codigo, 0, out + err)
        deb = out.strip().splitlines()[-1]
        self.assertTrue(os.path.basename(deb).startswith("sintoniza_") and deb.endswith("_amd64.deb"), deb)
        return deb, err

    def confere_controle(self, deb):
        _, depende, _ = roda(["dpkg-deb", "-f", deb, "Depends"])
        # achadas pelo dpkg-shlibdeps nos programas, ou listadas as que eles abrem no primeiro uso
        nomes = {parte.split()[0] for parte in depende.split(",") if parte.strip()}
        for biblioteca in ("libc6", "libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libgstreamer1.0-0", "libssl3",
                           "libglib2.0-0", "libx11-6"):
            self.assertIn(biblioteca, nomes)
        _, recomenda, _ = roda(["dpkg-deb", "-f", deb, "Recommends"])
        for parte in ("speech-dispatcher", "gstreamer1.0-plugins-good", "gstreamer1.0-libav", "sf2-soundfont-gm"):
            self.assertIn(parte, recomenda)
        _, lista, _ = roda(["dpkg-deb", "-c", deb])
        for caminho in [f"./usr/bin/{p}" for p in PROGRAMAS] + [
                "./usr/share/sintoniza/c/ovbase/som/kit.versao", "./usr/share/sintoniza/c/sintoniza/som/aguarde.wav",
                f"./usr/share/applications/{ID}.desktop", f"./usr/share/metainfo/{ID}.metainfo.xml",
                f"./usr/share/icons/hicolor/scalable/apps/{ID}.svg", "./usr/share/doc/sintoniza/copyright",
                "./usr/share/doc/sintoniza/exemplos/ola.cmd"]:
            self.assertIn(" " + caminho + "\n", lista.replace(" -> ", "\n"), caminho)

    def servidor_demo(self):
        cert = os.path.join(self.tmp, "cert")
        subprocess.run([os.path.join(REPO, "demo", "certificados.sh"), cert], check=True,
                       stdout=subprocess.DEVNULL)
        porta = os.path.join(self.tmp, "porta")
        with open(porta, "w") as f:
            p = subprocess.Popen([sys.executable, os.path.join(REPO, "demo", "diretorio.py"), "--certificado",
                                  os.path.join(cert, "servidor.pem"), "--chave", os.path.join(cert, "servidor.key"),
                                  "--base", "http://fluxo.exemplo"], stdout=f)
        self.addCleanup(p.wait)
        self.addCleanup(p.kill)
        for _ in range(200):
            if os.path.getsize(porta) > 0:
                break
            time.sleep(0.05)
        with open(porta) as f:
            return int(f.read().split()[1]), os.path.join(cert, "ac.pem")

    def pesquisa_com_o_instalado(self):
        """Uma pesquisa inteira com o sintoniza do PATH e um HOME limpo."""
        porta, ac = self.servidor_demo()
        home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(home, ".config", "Ouvira"))
        with open(os.path.join(home, ".config", "Ouvira", "Ouvira.ini"), "w", newline="\r\n") as f:
            f.write(f"[SINTONIZA]\nSERVIDORABERTO=https://127.0.0.1:{porta}\n")
        env = {"HOME": home, "PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
               "LANG": "C.UTF-8", "SSL_CERT_FILE": ac}
        registro = os.path.join(self.tmp, "registro.txt")
        r = subprocess.run(["sintoniza", "--console=texto", "--audio=nulo", f"--registro={registro}"],
                           input=f"samba\ns\n{ESC}\n".encode(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           env=env, cwd=home, timeout=300)
        saida = r.stdout.decode("utf-8", "replace")
        self.assertEqual(r.returncode, 0, saida)
        self.assertIn("4 resultados encontrados", saida)
        self.assertIn("Até logo.", saida)
        drive = os.path.join(home, ".local", "share", "sintoniza", "c")
        with open(os.path.join(REPO, "tests", "aplicativo", "aberto-samba.info"), "rb") as f:
            esperado = f.read()
        with open(os.path.join(drive, "sintoniza", "temp", "radios.info"), "rb") as f:
            self.assertEqual(f.read(), esperado)
        self.assertEqual(len(os.listdir(os.path.join(drive, "sintoniza", "m3u", "samba"))), 4)
        # o relatório abriu no redato instalado, pelo elo do drive C:
        self.assertEqual(os.readlink(os.path.join(drive, "ovbase", "redato.exe")), "/usr/bin/redato")
        with open(registro, encoding="utf-8") as f:
            linhas = f.read().splitlines()
        self.assertIn("titulo: redato - radios.info", linhas)
        self.assertIn("fala: Sintoniza - dados encontrados na pesquisa por samba", linhas)
        # a voz veio da instalação para o drive do usuário, e falou
        with open(os.path.join(drive, "ovbase", "som", "kit.arquivos"), encoding="utf-8") as f:
            self.assertIn("origem /usr/share/sintoniza/c\n", f.read())
        with open("/usr/share/sintoniza/c/ovbase/som/kit.versao", "rb") as f, \
                open(os.path.join(drive, "ovbase", "som", "kit.versao"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertTrue(os.path.isfile(os.path.join(drive, "ovbase", "som", "letras", "_65.wav")))
        self.assertIn("som: C:\\SINTONIZA\\SOM\\ENTRE_COM_OS_DADOS_PARA_A_PESQUISA_DE_RADIOS.WAV", linhas)
        self.assertIn("palavra: _quatro", linhas)

    def confere_manuais(self):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        for programa in PROGRAMAS:
            codigo, caminho, err = roda(["man", "-w", programa], env=env)
            self.assertEqual(codigo, 0, err)
            caminho = caminho.strip()
            self.assertTrue(caminho.startswith("/usr/share/man/man1/"), caminho)
            codigo, texto, err = roda(["man", "--warnings", "-l", caminho], env=env)
            self.assertEqual((codigo, err), (0, ""), programa)
            for secao in ("NOME", "SINOPSE", "OPÇÕES", "ARQUIVOS", "CÓDIGOS DE SAÍDA", "VEJA TAMBÉM"):
                self.assertIn("\n" + secao + "\n", texto, programa)
            self.assertIn(programa, texto.split("SINOPSE")[0])
        # as teclas e as configurações de cada programa
        _, texto, _ = roda(["man", "-l", "/usr/share/man/man1/sintoniza.1.gz"], env=env)
        for trecho in ("Ctrl+Alt+F9", "SERVIDORABERTO", "VELOCIDADE", "--raiz=PASTA", "Erro de execução na linha"):
            self.assertIn(trecho, texto)
        _, texto, _ = roda(["man", "-l", "/usr/share/man/man1/redato.1.gz"], env=env)
        for trecho in ("Ctrl+seta abaixo", "Ctrl+P", "LEITOR"):
            self.assertIn(trecho, texto)
        _, texto, _ = roda(["man", "-l", "/usr/share/man/man1/rotix.1.gz"], env=env)
        self.assertIn("TERMINA", texto)

    def confere_desktop(self):
        desktop = f"/usr/share/applications/{ID}.desktop"
        codigo, out, err = roda(["desktop-file-validate", desktop])
        self.assertEqual(codigo, 0, out + err)
        self.assertNotIn("error", out + err)
        codigo, out, err = roda(["appstreamcli", "validate", "--no-net", f"/usr/share/metainfo/{ID}.metainfo.xml"])
        self.assertEqual(codigo, 0, out + err)
        with open(desktop, encoding="utf-8") as f:
            entrada = f.read()
        self.assertIn("\nExec=sintoniza --console=janela\n", entrada)
        self.assertIn("\nTerminal=false\n", entrada)
        self.assertIn("Accessibility;", entrada)
        self.assertTrue(os.path.isfile(f"/usr/share/icons/hicolor/scalable/apps/{ID}.svg"))

    def test_constroi_instala_roda_e_remove(self):
        deb, avisos_lintian = self.constroi()
        self.confere_controle(deb)
        codigo, out, err = roda(["apt-get", "install", "-y", "-qq", "--no-install-recommends", deb],
                                env=ambiente_apt())
        self.assertEqual(codigo, 0, out + err)
        self.assertTrue(instalado())
        self.assertEqual(shutil.which("sintoniza", path="/usr/local/bin:/usr/bin:/bin"), "/usr/bin/sintoniza")

        self.pesquisa_com_o_instalado()
        self.confere_manuais()
        self.confere_desktop()

        # remover o pacote não deixa nada dele fora do HOME
        _, lista, _ = roda(["dpkg", "-L", "sintoniza"])
        arquivos = [l for l in lista.splitlines() if l.startswith("/") and not os.path.isdir(l)]
        self.assertIn("/usr/bin/sintoniza", arquivos)
        codigo, out, err = roda(["apt-get", "purge", "-y", "-qq", "sintoniza"], env=ambiente_apt())
        self.assertEqual(codigo, 0, out + err)
        self.assertFalse(instalado())
        self.assertEqual([a for a in arquivos if os.path.lexists(a)], [])
        for pasta in ("/usr/share/sintoniza", "/usr/share/doc/sintoniza"):
            self.assertFalse(os.path.exists(pasta), pasta)
        _, achados, _ = roda(["find", "/usr", "/etc", "/var/lib/dpkg", "-path", "/usr/local", "-prune", "-o",
                              "(", "-iname", "*sintoniza*", "-o", "-name", "redato*", "-o", "-name", "rotix*", ")",
                              "-print"])
        self.assertEqual(achados.split(), [])


if __name__ == "__main__":
    CONSTRUCAO, REPO = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    if os.geteuid() != 0 or not shutil.which("apt-get") or not shutil.which("cpack"):
        print("pulado: instalar um pacote pede root, apt-get e cpack")
        sys.exit(PULA)
    if instalado():
        # não mexe num Sintoniza que alguém instalou nesta máquina
        print("pulado: o pacote sintoniza já está instalado aqui")
        sys.exit(PULA)
    unittest.main()
