#!/usr/bin/python3
# Janela GTK dos testes da automação: um campo, três caixas de seleção (a
# primeira marcada, a terceira marcada e indisponível), uma lista e um botão.
# Enter no campo troca o título por "Enter: " e o texto do campo.
# Uso: app_teste.py [TÍTULO]
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk

janela = Gtk.Window(title=sys.argv[1] if len(sys.argv) > 1 else "Teste Automacao")
janela.set_default_size(400, 320)
caixa = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4)
campo = Gtk.Entry()
campo.get_accessible().set_name("Campo")
# Enter no campo: o título da janela mostra o texto
campo.connect("activate", lambda e: janela.set_title("Enter: " + e.get_text()))
caixa.pack_start(campo, False, False, 0)
a = Gtk.CheckButton(label="Opção A")
a.set_active(True)
b = Gtk.CheckButton(label="Opção B")
c = Gtk.CheckButton(label="Opção C")
c.set_active(True)
c.set_sensitive(False)
for x in (a, b, c):
    caixa.pack_start(x, False, False, 0)
itens = Gtk.ListStore(str)
for t in ("Primeiro", "Segundo", "Terceiro"):
    itens.append([t])
lista = Gtk.TreeView(model=itens)
lista.append_column(Gtk.TreeViewColumn("Itens", Gtk.CellRendererText(), text=0))
lista.get_accessible().set_name("Lista")
caixa.pack_start(lista, True, True, 0)
ok = Gtk.Button(label="OK")
ok.connect("clicked", lambda *_: Gtk.main_quit())
caixa.pack_start(ok, False, False, 0)
janela.add(caixa)
janela.connect("destroy", Gtk.main_quit)
janela.show_all()
Gtk.main()
