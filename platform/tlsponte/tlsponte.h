// tlsponte: a camada TLS do programa, com as dez operações de sempre, sobre o
// OpenSSL. Uma conexão TLS por vez. O certificado do servidor é verificado
// contra as autoridades confiáveis do sistema (SSL_CERT_FILE e SSL_CERT_DIR
// valem) e contra o nome do servidor, que também vai no SNI; um certificado
// que não confere faz o aperto de mão falhar.
//
// Códigos de obtemerrossl (os do OpenSSL): 0 sucesso, 1 erro de protocolo,
// 2 quer ler, 3 quer escrever, 5 erro de sistema, 6 o outro lado encerrou.
#pragma once

extern "C" {
int inicializassl(void);
int criacontextossl(void);
// Prepara a conexão TLS para o servidor de nome host (texto terminado em zero).
int criasocketssl(const char* host);
// Liga o estado preparado ao socket TCP já conectado (que passa a não bloquear).
int conectassl(int socket);
// Aperto de mão; maior que 0 é sucesso.
int tentaconectar(void);
int lessl(void* buffer, int tamanho);
int escrevessl(const void* dados, int tamanho);
// Código do último lessl/escrevessl.
int obtemerrossl(void);
// Diferente de 0 quando há bytes decifrados esperando.
int temdadossl(void);
int desligassl(void);
}

// Fora da tabela: quem espera durante o aperto de mão (drenar mensagens da
// janela; falso desiste do aperto) e o motivo da última falha, para o registro.
void defineBombaTls(bool (*bomba)());
const char* motivoFalhaTls();
// A última falha do aperto de mão foi o certificado: 1 de outro nome, 2 outro
// motivo (vencido, de autoridade desconhecida...); 0 quando não foi.
int falhaCertificadoTls();
// Tempo máximo do aperto de mão em milissegundos (padrão 60000).
void defineLimiteApertoTls(int ms);
