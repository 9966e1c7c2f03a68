#!/usr/bin/env python3
"""Gera as páginas do diretório de rádios de exemplo (demonstração e testes).

As páginas trazem exatamente as marcas que o script do Sintoniza procura.
Rode de novo depois de mudar os dados abaixo: python3 demo/gera-site.py

"{SERVIDOR}" nas páginas do player é trocado pelo servidor (demo/servidor.py)
pelo seu próprio endereço: as rádios das séries tocam as transmissões de
exemplo dele. As de "rock nacional" apontam para endereços de fora, que não
existem sem Internet (mostram a falha de conexão).
"""
import os
import shutil

PASTA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
POR_PAGINA = 22

CIDADES = ["São Paulo", "Belo Horizonte", "Curitiba", "Recife", "Porto Alegre", "Salvador"]


def estacoes_serie(prefixo, nome, total, generos, sem_fonte_cada=0):
    lista = []
    for i in range(1, total + 1):
        achada = not (sem_fonte_cada and i % sem_fonte_cada == 0)
        lista.append({
            "slug": f"{prefixo}-{i:02d}",
            "nome": f"{nome} {i}",
            "cidade": CIDADES[i % len(CIDADES)],
            "generos": generos,
            # a transmissão de exemplo do próprio servidor (demo/servidor.py)
            "fonte": f"{{SERVIDOR}}/fluxo/{prefixo}-{i:02d}" if achada else None,
        })
    return lista


PESQUISAS = {
    # 47 resultados: 22 + 22 + 3, em três páginas
    "jazz": estacoes_serie("jazz", "Rádio Jazz", 47, ["Jazz", "Blues"], sem_fonte_cada=5),
    # uma página cheia
    "samba": estacoes_serie("samba", "Samba FM", 22, ["Samba", "Pagode"]),
    # 23: duas páginas
    "forro": estacoes_serie("forro", "Forró Nordeste", 23, ["Forró"]),
    # 7 resultados, 3 transmissões encontradas; nome com barra e rádio sem gênero
    "rock+nacional": [
        {"slug": "radio-ab", "nome": "Rádio A/B", "cidade": "Rio de Janeiro", "generos": ["Rock", "Pop Rock"],
         "fonte": "https://streaming.exemplo.com.br/radio-ab/live"},
        {"slug": "rock-brasil", "nome": "Rock Brasil", "cidade": "São Paulo", "generos": [],
         "fonte": "http://stream.exemplo.com.br:8000/rockbrasil.mp3"},
        {"slug": "guitarra", "nome": "Guitarra FM", "cidade": "Brasília", "generos": ["Rock"], "fonte": None},
        {"slug": "garagem", "nome": "Garagem", "cidade": "Porto Alegre", "generos": ["Rock", "Indie"], "fonte": None},
        {"slug": "classicos", "nome": "Clássicos do Rock", "cidade": "Curitiba", "generos": ["Rock", "Anos 80"],
         "fonte": "https://radio.exemplo.com.br/classicos"},
        {"slug": "sem-pagina", "nome": "Rádio Sumida", "cidade": "Natal", "generos": ["Rock"], "fonte": "AUSENTE"},
        {"slug": "alternativa", "nome": "Alternativa", "cidade": "Recife", "generos": ["Rock", "Alternativo"],
         "fonte": None},
    ],
    "nada": [],
}

CABECALHO = """<!DOCTYPE html>
<html lang="pt-br">
<head><meta charset="utf-8"><title>Diretório de rádios - {titulo}</title></head>
<body>
<nav class="topo"><a href="/">Início</a></nav>
<div class="container">
"""

RODAPE = """</div>
<footer>Diretório de rádios de exemplo do Sintoniza</footer>
</body>
</html>
"""


def bloco_estacao(e):
    generos = " ".join(f'<a href="/radio/segmento/{g.lower().replace(" ", "-")}">{g}</a>' for g in e["generos"])
    return f"""  <div class="radio-item">
    <a href="/radio/{e['slug']}"><img class="logo" src="/img/{e['slug']}.png" alt="{e['nome']}"></a>
    <h3 class="nome">{e['nome']}</h3>
    <p><span class="icone"></span><a class="localizacao" href="/cidade/{e['slug']}">{e['cidade']}</a></p>
    <p class="generos">{generos}</p>
    <a class="btn btn-primary" href="/play/{e['slug']}">Ouvir agora</a>
  </div>
"""


def pagina_busca(consulta, estacoes, pagina):
    total = len(estacoes)
    inicio = pagina * POR_PAGINA
    parte = estacoes[inicio:inicio + POR_PAGINA]
    primeiro = inicio + 1 if parte else 0
    ultimo = inicio + len(parte)
    html = CABECALHO.format(titulo=consulta)
    html += '<div class="panel panel-default">\n<div class="panel-heading">\n'
    html += f'<p class="contagem">Mostrando {primeiro} - {ultimo} de {total} resultados</p>\n</div>\n'
    html += '<div class="panel-body">\n'
    for e in parte:
        html += bloco_estacao(e)
    html += '</div>\n</div>\n<aside class="resultados-sidebar">Filtros</aside>\n'
    return html + RODAPE


def pagina_player(e):
    html = CABECALHO.format(titulo=e["nome"])
    html += f'<h1>{e["nome"]}</h1>\n<div id="player"></div>\n<script>\n'
    if e["fonte"]:
        html += 'var config = {\n  autoplay: true,\n'
        html += f'  src:  "{e["fonte"]}",\n  type: "audio/mpeg"\n}};\n'
    else:
        html += 'var config = { autoplay: false };\n// rádio fora do ar\n'
    html += "</script>\n"
    return html + RODAPE


def grava(caminho, texto):
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with open(caminho, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(texto)


def main():
    shutil.rmtree(PASTA, ignore_errors=True)
    for consulta, estacoes in PESQUISAS.items():
        paginas = max(1, (len(estacoes) + POR_PAGINA - 1) // POR_PAGINA)
        for p in range(paginas):
            nome = consulta if p == 0 else f"{consulta}&pg={p}"
            grava(os.path.join(PASTA, "busca", nome + ".html"), pagina_busca(consulta, estacoes, p))
        for e in estacoes:
            if e["fonte"] != "AUSENTE":
                grava(os.path.join(PASTA, "play", e["slug"] + ".html"), pagina_player(e))
    # uma página de resultados sem a contagem
    grava(os.path.join(PASTA, "busca", "quebrada.html"),
          CABECALHO.format(titulo="quebrada") + "<p>Serviço em manutenção.</p>\n" + RODAPE)


if __name__ == "__main__":
    main()
