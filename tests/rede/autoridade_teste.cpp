/*
 * Builds a throwaway certificate authority with OpenSSL and issues server certificates signed by
 * it, so that TLS tests can run against local servers. Both kinds of certificate start from the
 * same unsigned base, then get their issuer and extensions and are signed last, because a
 * signature covers everything set before it. The shared authority of the process also points
 * OpenSSL's default trust settings at its own file, and must therefore be requested before the
 * first TLS connection loads them.
 */
#include "tests/rede/autoridade_teste.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {
// Turns a failed step into an exception, so setup stops there instead of going on with a null
// pointer.
void exige(bool ok, const char* o) {
    if (!ok) throw std::runtime_error(std::string("openssl: ") + o);
}

// The context needs both certificates: "hash" is computed from the subject's key, while "keyid"
// copies the issuer's identifier. X509_add_ext stores a copy, so the extension is freed here.
void acrescentaExtensao(X509* cert, X509* emissor, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    exige(e != nullptr, "extensão");
    X509_add_ext(cert, e, -1);
    X509_EXTENSION_free(e);
}

// Returns an unsigned certificate without an issuer; the caller owns it. Version 2 means X.509 v3,
// which extensions require. Validity runs from an hour ago, tolerating small clock differences, to
// a day ahead.
X509* novoCertificado(EVP_PKEY* chave, const std::string& nomeComum, long serie) {
    X509* c = X509_new();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serie);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 86400);
    X509_set_pubkey(c, chave);
    X509_NAME* nome = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(nomeComum.c_str()),
                               -1, -1, 0);
    return c;
}

bool ehIp(const std::string& n) {
    unsigned char b[16];
    return inet_pton(AF_INET, n.c_str(), b) == 1 || inet_pton(AF_INET6, n.c_str(), b) == 1;
}
}  // namespace

AutoridadeTeste criaAutoridade() {
    AutoridadeTeste ca;
    // Must be a writable array, since mkdtemp replaces the X characters in place.
    char modelo[] = "/tmp/sintoniza-ca-XXXXXX";
    exige(mkdtemp(modelo) != nullptr, "mkdtemp");
    ca.pasta = modelo;
    ca.chaveCa = EVP_EC_gen("P-256");
    exige(ca.chaveCa != nullptr, "chave");
    ca.certificadoCa = novoCertificado(ca.chaveCa, "Autoridade de teste do Sintoniza", 1);
    // Issuer equal to subject makes this the self-signed root.
    X509_set_issuer_name(ca.certificadoCa, X509_get_subject_name(ca.certificadoCa));
    acrescentaExtensao(ca.certificadoCa, ca.certificadoCa, NID_basic_constraints, "critical,CA:TRUE");
    acrescentaExtensao(ca.certificadoCa, ca.certificadoCa, NID_key_usage, "critical,keyCertSign,cRLSign");
    acrescentaExtensao(ca.certificadoCa, ca.certificadoCa, NID_subject_key_identifier, "hash");
    exige(X509_sign(ca.certificadoCa, ca.chaveCa, EVP_sha256()) > 0, "assinatura da autoridade");
    ca.arquivoCa = ca.pasta + "/ca.pem";
    std::FILE* f = std::fopen(ca.arquivoCa.c_str(), "w");
    exige(f != nullptr, "ca.pem");
    PEM_write_X509(f, ca.certificadoCa);
    std::fclose(f);
    return ca;
}

SSL_CTX* contextoServidor(const AutoridadeTeste& ca, const std::vector<std::string>& nomes) {
    // Serial numbers must differ under one issuer: the authority has 1 and servers start at 101.
    static long serie = 100;
    EVP_PKEY* chave = EVP_EC_gen("P-256");
    exige(chave != nullptr, "chave do servidor");
    X509* c = novoCertificado(chave, nomes.empty() ? "servidor" : nomes[0], ++serie);
    X509_set_issuer_name(c, X509_get_subject_name(ca.certificadoCa));
    std::string san;
    for (const auto& n : nomes) san += (san.empty() ? "" : ",") + std::string(ehIp(n) ? "IP:" : "DNS:") + n;
    acrescentaExtensao(c, ca.certificadoCa, NID_subject_alt_name, san.c_str());
    acrescentaExtensao(c, ca.certificadoCa, NID_ext_key_usage, "serverAuth");
    acrescentaExtensao(c, ca.certificadoCa, NID_authority_key_identifier, "keyid");
    exige(X509_sign(c, ca.chaveCa, EVP_sha256()) > 0, "assinatura do servidor");
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    exige(ctx != nullptr, "contexto");
    exige(SSL_CTX_use_certificate(ctx, c) == 1 && SSL_CTX_use_PrivateKey(ctx, chave) == 1, "certificado");
    // The context holds its own references, so these can be released. The caller frees the
    // context.
    X509_free(c);
    EVP_PKEY_free(chave);
    return ctx;
}

namespace {
// Global because an atexit handler takes no arguments.
std::string pastaParaApagar;
void apagaPasta() {
    // The file goes first, as a folder can be removed only when empty.
    std::remove((pastaParaApagar + "/ca.pem").c_str());
    std::remove(pastaParaApagar.c_str());
}
}  // namespace

const AutoridadeTeste& autoridadeDoProcesso() {
    // The static initialiser runs once, so folder, exit handler and variables are set a single
    // time however often this is called.
    static AutoridadeTeste ca = [] {
        AutoridadeTeste a = criaAutoridade();
        pastaParaApagar = a.pasta;
        std::atexit(apagaPasta);
        setenv("SSL_CERT_FILE", a.arquivoCa.c_str(), 1);
        setenv("SSL_CERT_DIR", a.pasta.c_str(), 1);
        return a;
    }();
    return ca;
}
