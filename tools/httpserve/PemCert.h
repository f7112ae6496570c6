// Certificates for the local test and tool servers, made with OpenSSL and handed out as PEM
// text: a CA, server and client certificates, self-signed or issued. Test and development use
// only: RSA keys as the caller makes them, SHA-256 signatures, no revocation.
#pragma once

#include <string>

// OpenSSL's own forward declarations (openssl/types.h), so that users need not include it.
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace httpserve {

std::string pemOf(X509* cert);
// The private key, unencrypted.
std::string pemOf(EVP_PKEY* key);

struct CertFields {
    const char* commonName = "";
    // The subjectAltName value ("IP:127.0.0.1,DNS:localhost"); empty for none.
    std::string altNames;
    // Validity, in seconds from now.
    long notBefore = 0;
    long notAfter = 0;
    // An authority (basic constraints CA, key usage for signing certificates).
    bool ca = false;
    // Marked for TLS servers (extended key usage).
    bool serverAuth = false;
    long serial = 1;
};

// A certificate for key issued by issuer with issuerKey, or self-signed when issuer is null.
// The caller frees it with X509_free. Throws std::runtime_error when an extension is refused.
X509* makeCert(EVP_PKEY* key, const CertFields& fields, X509* issuer, EVP_PKEY* issuerKey);

} // namespace httpserve
