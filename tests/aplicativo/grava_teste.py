#!/usr/bin/env python3
"""O aplicativo quando o disco não grava: cheio (um tmpfs pequeno num espaço
de montagem do próprio teste), uma pasta m3u em que não se grava (só leitura,
ou um arquivo no lugar dela) e rádios de mesmo nome e cidade. Nada do que já
estava gravado se perde, e o programa diz o que não gravou.

  grava_teste.py SINTONIZA RAIZ_DO_REPOSITORIO [nome do caso...]
"""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostil_teste  # noqa: E402
from hostil_teste import Caso, pagina_busca, pagina_player  # noqa: E402

SINTONIZA = None
PAGINA = 4096


def monta_espaco_proprio():
    """O teste pode montar sistemas de arquivos num espaço de montagem seu (sem mexer no da máquina)?"""
    try:
        return subprocess.run(["unshare", "-rm", "true"], stderr=subprocess.DEVNULL).returncode == 0
    except FileNotFoundError:
        return False


def paginas(n):
    return (n + PAGINA - 1) // PAGINA


class Gravacao(Caso):
    def roda_montado(self, entrada, preparo, tempo=240):
        """Roda o programa depois de `preparo` (comandos de shell, com $C a raiz do drive C:)
        num espaço de montagem próprio; o que ficou em temp e m3u é copiado para fora antes de
        o espaço sumir, em self.depois."""
        self.depois = os.path.join(self.tmp, "depois")
        os.makedirs(self.depois)
        roteiro = (f'set -e\n{preparo}\nset +e\n"$@"\nr=$?\n'
                   'cp -a "$C/sintoniza/temp" "$C/sintoniza/m3u" "$DEPOIS/" 2>/dev/null\nexit $r\n')
        comando = ["unshare", "-rm", "sh", "-c", roteiro, "sh", SINTONIZA, "--console=texto", "--audio=nulo",
                   f"--raiz={self.raiz}"]
        env = dict(self.env, C=self.raiz, DEPOIS=self.depois)
        r = subprocess.run(comando, input=entrada, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                           timeout=tempo)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def pastas(self):
        for p in ("temp", "m3u"):
            os.makedirs(os.path.join(self.raiz, "sintoniza", p), exist_ok=True)

    def pesquisa_ate_o_fim(self, codigo, saida, vezes=2):
        self.assertEqual(codigo, 0, saida)
        self.assertEqual(saida.count("Entre com os dados para a pesquisa de rádios:"), vezes, saida)
        self.assertNotIn("Erro de execução", saida)


@unittest.skipUnless(monta_espaco_proprio(), "sem unshare -rm: não há como montar um disco pequeno")
class DiscoCheio(Gravacao):
    # 22 rádios de nomes compridos: a lista e o relatório ocupam várias páginas do tmpfs
    ESTACOES = [{"slug": f"r{i:02d}".encode(), "nome": f"Rádio {i:02d} ".encode() + b"n" * 600,
                 "cidade": b"Recife"} for i in range(22)]

    def test_disco_que_enche_durante_o_relatorio_deixa_o_anterior(self):
        # o disco enche enquanto o relatório é escrito: a primeira página do player só é
        # respondida depois que um processo dentro do espaço de montagem encheu o tmpfs
        def player(slug):
            agora, encheu = os.path.join(self.tmp, "enche-agora"), os.path.join(self.tmp, "encheu")
            if not os.path.exists(encheu):
                open(agora, "w").close()
                for _ in range(400):
                    if os.path.exists(encheu):
                        break
                    time.sleep(0.05)
            return pagina_player(b"http://fluxo.exemplo/" + slug.encode())
        self.monta(lambda q, pg: pagina_busca(self.ESTACOES, pg), player)
        self.pastas()
        encheu = os.path.join(self.tmp, "encheu")
        bom = b"Sintoniza - dados encontrados na pesquisa por antes\r\n" * 60
        with open(os.path.join(self.tmp, "radios.info"), "wb") as f:
            f.write(bom)
        temp = '"$C/sintoniza/temp"'
        # o download deixa 32 MB livres: o disco tem mais que isso até encher
        preparo = (f"mount -t tmpfs -o size=48m tmpfs {temp}\n"
                   f'cp "$DEPOIS/../radios.info" {temp}/radios.info\n'
                   f'(while [ ! -e "$DEPOIS/../enche-agora" ]; do sleep 0.05; done\n'
                   f' cat /dev/zero > {temp}/enche 2>/dev/null || true; touch "$DEPOIS/../encheu") &')
        codigo, saida = self.roda_montado(b"longa\n\n", preparo)
        self.assertTrue(os.path.exists(encheu), saida)
        self.pesquisa_ate_o_fim(codigo, saida)
        self.assertIn("Não foi possível gravar o relatório. Verifique se há espaço no disco.", saida)
        self.assertNotIn("Pronto.", saida)
        self.assertNotIn("Deseja gerar m3u", saida)
        with open(os.path.join(self.depois, "temp", "radios.info"), "rb") as f:
            self.assertEqual(f.read(), bom)
        self.assertFalse(os.path.exists(os.path.join(self.depois, "temp", "radios.info.novo")))

    def test_playlists_num_disco_cheio_nao_dizem_ok(self):
        estacoes = [{"slug": b"a", "nome": b"Alfa", "cidade": b"Recife"},
                    {"slug": b"b", "nome": b"Beta", "cidade": b"Natal"}]
        self.monta(lambda q, pg: pagina_busca(estacoes, pg),
                   lambda slug: pagina_player(b"http://fluxo.exemplo/" + slug.encode()))
        self.pastas()
        m3u = '"$C/sintoniza/m3u"'
        # a playlist de uma pesquisa anterior, de mesmo nome, fica como estava
        preparo = (f"mount -t tmpfs -o size={2 * PAGINA} tmpfs {m3u}\nmkdir {m3u}/cheio\n"
                   f"printf 'http://antiga/alfa\\r\\n' > {m3u}/cheio/'Alfa - Recife.m3u'\n"
                   f"cat /dev/zero > {m3u}/enche 2>/dev/null || true")
        codigo, saida = self.roda_montado(b"cheio\ns\n\n", preparo)
        self.pesquisa_ate_o_fim(codigo, saida)
        self.assertIn("Não foi possível gravar as playlists.", saida)
        self.assertNotIn("\nOk\n", saida)
        self.assertIn("Mostrando resultado.", saida)
        pasta = os.path.join(self.depois, "m3u", "cheio")
        self.assertEqual(os.listdir(pasta), ["Alfa - Recife.m3u"])
        with open(os.path.join(pasta, "Alfa - Recife.m3u"), "rb") as f:
            self.assertEqual(f.read(), b"http://antiga/alfa\r\n")


class PastaM3uSemGravar(Gravacao):
    ESTACOES = [{"slug": b"a", "nome": b"Alfa", "cidade": b"Recife"},
                {"slug": b"b", "nome": b"Beta", "cidade": b"Natal"}]

    def monta_site(self):
        self.monta(lambda q, pg: pagina_busca(self.ESTACOES, pg),
                   lambda slug: pagina_player(b"http://fluxo.exemplo/" + slug.encode()))

    def confere(self, codigo, saida):
        self.pesquisa_ate_o_fim(codigo, saida)
        self.assertIn("Não foi possível gravar as playlists.\nMostrando resultado.", saida)
        self.assertNotIn("\nOk\n", saida)

    def test_arquivo_no_lugar_da_pasta(self):
        self.monta_site()
        os.makedirs(os.path.join(self.raiz, "sintoniza", "temp"))
        with open(os.path.join(self.raiz, "sintoniza", "m3u"), "wb") as f:
            f.write(b"nao sou pasta")
        codigo, saida = self.roda(b"alfa\ns\n\n")
        self.confere(codigo, saida)
        with open(os.path.join(self.raiz, "sintoniza", "m3u"), "rb") as f:
            self.assertEqual(f.read(), b"nao sou pasta")

    @unittest.skipUnless(monta_espaco_proprio(), "sem unshare -rm: não há como montar só leitura")
    def test_pasta_montada_so_leitura(self):
        self.monta_site()
        self.pastas()
        os.makedirs(os.path.join(self.raiz, "sintoniza", "m3u", "alfa"))
        m3u = '"$C/sintoniza/m3u"'
        codigo, saida = self.roda_montado(b"alfa\ns\n\n",
                                          f"mount --bind {m3u} {m3u}\nmount -o remount,ro,bind {m3u} {m3u}")
        self.confere(codigo, saida)
        self.assertEqual(os.listdir(os.path.join(self.depois, "m3u", "alfa")), [])


class MesmoNomeEMesmaCidade(Gravacao):
    def test_cada_radio_a_sua_playlist(self):
        estacoes = [{"slug": f"s{i}".encode(), "nome": b"Samba FM", "cidade": b"Recife"} for i in range(3)]
        estacoes.append({"slug": b"outra", "nome": b"samba fm", "cidade": b"RECIFE"})
        self.monta(lambda q, pg: pagina_busca(estacoes, pg),
                   lambda slug: pagina_player(b"http://fluxo.exemplo/" + slug.encode()))
        pasta = os.path.join(self.raiz, "sintoniza", "m3u", "samba")
        os.makedirs(pasta)
        # a de uma pesquisa anterior dá lugar à primeira desta
        with open(os.path.join(pasta, "Samba FM - Recife.m3u"), "wb") as f:
            f.write(b"http://antiga\r\n")
        codigo, saida = self.roda(b"samba\ns\n\n")
        self.completou(codigo, saida)
        self.assertIn("\nOk\n", saida)
        self.assertEqual(self.m3u(), {
            os.path.join("samba", "Samba FM - Recife.m3u"): b"http://fluxo.exemplo/s0\r\n",
            os.path.join("samba", "Samba FM - Recife (2).m3u"): b"http://fluxo.exemplo/s1\r\n",
            os.path.join("samba", "Samba FM - Recife (3).m3u"): b"http://fluxo.exemplo/s2\r\n",
            os.path.join("samba", "samba fm - RECIFE (4).m3u"): b"http://fluxo.exemplo/outra\r\n",
        })


if __name__ == "__main__":
    SINTONIZA = os.path.abspath(sys.argv[1])
    hostil_teste.SINTONIZA = SINTONIZA
    hostil_teste.REPO = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
