// A fachada do OpenSSL: aberto na primeira conexão segura, não na partida.
// Sem a biblioteca o contexto não se cria e a conexão falha com o seu aviso.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "platform/tardia/tardia.h"

// Defines functions with OpenSSL's own names and signatures, so code that includes its headers
// calls these thin forwarders. The first call to each one asks simboloTardio for the real address
// and keeps it in a static; later calls go straight through it. That lookup also opens the library
// if no earlier call has. When the address is null, the forwarder returns the failure value given
// in its line, or does nothing if it has no result.
#define BIB_SSL "libssl.so.3"
#define BIB_CRYPTO "libcrypto.so.3"

// The third argument is the answer when the library or the name can't be found, so it must not
// read as success. Zero would do so for SSL_get_error (SSL_ERROR_NONE) and SSL_get_verify_result
// (X509_V_OK), hence SSL_ERROR_SSL and X509_V_ERR_UNSPECIFIED there. Header macros that expand to
// SSL_ctrl or SSL_CTX_ctrl pass through these forwarders too.
FUNCAO_TARDIA(BIB_SSL, int, 0, OPENSSL_init_ssl, (uint64_t opts, const OPENSSL_INIT_SETTINGS* settings), (opts, settings))
FUNCAO_TARDIA(BIB_SSL, long, 0, SSL_CTX_ctrl, (SSL_CTX* ctx, int cmd, long larg, void* parg), (ctx, cmd, larg, parg))
FUNCAO_TARDIA(BIB_SSL, SSL_CTX*, nullptr, SSL_CTX_new, (const SSL_METHOD* meth), (meth))
FUNCAO_TARDIA(BIB_SSL, int, 0, SSL_CTX_set_default_verify_paths, (SSL_CTX* ctx), (ctx))
FUNCAO_TARDIA(BIB_SSL, uint64_t, 0, SSL_CTX_set_options, (SSL_CTX* ctx, uint64_t op), (ctx, op))
PROCEDIMENTO_TARDIO(BIB_SSL, SSL_CTX_set_verify, (SSL_CTX* ctx, int mode, SSL_verify_cb callback), (ctx, mode, callback))
FUNCAO_TARDIA(BIB_SSL, int, -1, SSL_connect, (SSL* ssl), (ssl))
FUNCAO_TARDIA(BIB_SSL, long, 0, SSL_ctrl, (SSL* ssl, int cmd, long larg, void* parg), (ssl, cmd, larg, parg))
PROCEDIMENTO_TARDIO(BIB_SSL, SSL_free, (SSL* ssl), (ssl))
FUNCAO_TARDIA(BIB_SSL, X509_VERIFY_PARAM*, nullptr, SSL_get0_param, (SSL* ssl), (ssl))
FUNCAO_TARDIA(BIB_SSL, int, SSL_ERROR_SSL, SSL_get_error, (const SSL* s, int ret_code), (s, ret_code))
FUNCAO_TARDIA(BIB_SSL, long, X509_V_ERR_UNSPECIFIED, SSL_get_verify_result, (const SSL* ssl), (ssl))
FUNCAO_TARDIA(BIB_SSL, int, 0, SSL_is_init_finished, (const SSL* s), (s))
FUNCAO_TARDIA(BIB_SSL, SSL*, nullptr, SSL_new, (SSL_CTX* ctx), (ctx))
FUNCAO_TARDIA(BIB_SSL, int, 0, SSL_pending, (const SSL* s), (s))
FUNCAO_TARDIA(BIB_SSL, int, -1, SSL_read, (SSL* ssl, void* buf, int num), (ssl, buf, num))
FUNCAO_TARDIA(BIB_SSL, int, 0, SSL_set1_host, (SSL* s, const char* hostname), (s, hostname))
FUNCAO_TARDIA(BIB_SSL, int, 0, SSL_set_fd, (SSL* s, int fd), (s, fd))
PROCEDIMENTO_TARDIO(BIB_SSL, SSL_set_hostflags, (SSL* s, unsigned int flags), (s, flags))
FUNCAO_TARDIA(BIB_SSL, int, -1, SSL_shutdown, (SSL* s), (s))
FUNCAO_TARDIA(BIB_SSL, int, -1, SSL_write, (SSL* ssl, const void* buf, int num), (ssl, buf, num))
FUNCAO_TARDIA(BIB_SSL, const SSL_METHOD*, nullptr, TLS_client_method, (void), ())
PROCEDIMENTO_TARDIO(BIB_CRYPTO, ERR_clear_error, (void), ())
PROCEDIMENTO_TARDIO(BIB_CRYPTO, ERR_error_string_n, (unsigned long e, char* buf, size_t len), (e, buf, len))
FUNCAO_TARDIA(BIB_CRYPTO, unsigned long, 0, ERR_peek_last_error, (void), ())
FUNCAO_TARDIA(BIB_CRYPTO, int, 0, X509_VERIFY_PARAM_set1_ip_asc, (X509_VERIFY_PARAM* param, const char* ipasc), (param, ipasc))
FUNCAO_TARDIA(BIB_CRYPTO, const char*, nullptr, X509_verify_cert_error_string, (long n), (n))
