// configuracoesFaladas: o que o usuário muda sem editar o Ouvira.ini, numa
// lista falada: a voz, a velocidade, o diretório pesquisado, o país da
// pesquisa e os títulos ditos quando mudam. Cada troca vale e é ouvida na
// hora e fica gravada no Ouvira.ini (o resto do arquivo como estava).
#pragma once

void configuracoesFaladas();
