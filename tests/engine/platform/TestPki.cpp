/*
 * Builds a small certificate chain in memory with OpenSSL and writes it out as PEM files. A
 * self-signed CA is made first, then a server certificate is issued and signed with the CA's key.
 * The order matters: names and extensions go in before signing, and the CA's key identifier has to
 * exist before the server certificate can refer to it. The CA's private key is not written, so no
 * further certificates can be signed once makeTestPki returns.
 */
#include "tests/engine/platform/TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace enginetest {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Turns a failed OpenSSL or file call into an exception that names the step.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "key");
    return key;
}

// Builds an extension from OpenSSL's configuration text. The context supplies both certificates:
// "hash" is computed from the subject's public key, while "keyid:always" reads the identifier from
// the issuer.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, value);
    // X509_add_ext stores its own copy, so the extension made here still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Returns an unsigned certificate without an issuer name; the caller sets the issuer, adds
// extensions and signs.
Cert newCert(const char* commonName, EVP_PKEY* key, long serial) {
    Cert cert(X509_new(), &X509_free);
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting an hour in the past tolerates small clock differences; validity ends a day from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

void writeCert(const std::filesystem::path& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f && PEM_write_X509(f, cert), "write certificate");
    std::fclose(f);
}

}  // namespace

TestPki makeTestPki(const std::filesystem::path& dir) {
    Key caKey = newKey();
    Cert ca = newCert("Quiz Test CA", caKey.get(), 1);
    // Issuer equals subject, which makes this the self-signed root.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    // The signature covers the extensions, so signing comes last.
    check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "sign CA");

    Key serverKey = newKey();
    Cert server = newCert("localhost", serverKey.get(), 2);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // Clients match the host they dialled against these entries, so both the name and the loopback
    // address are listed.
    addExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    addExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash");
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "sign server");

    TestPki pki{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
    writeCert(pki.caCert, ca.get());
    writeCert(pki.serverCert, server.get());
    FILE* f = std::fopen(pki.serverKey.c_str(), "wb");
    // No cipher is passed, so the key is written unencrypted and loads without a passphrase.
    check(f && PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr), "write key");
    std::fclose(f);
    return pki;
}

}  // namespace enginetest
