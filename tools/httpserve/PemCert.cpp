/*
 * Makes X.509 certificates with OpenSSL and turns certificates and private keys into PEM text.
 * makeCert fills in the certificate's fields and adds each extension through addExtension, which
 * builds it from OpenSSL's configuration-string form. It signs the certificate last, with SHA-256,
 * because the signature has to cover every extension. The two pemOf overloads each write into a
 * memory BIO and copy its contents out through bioText before freeing the BIO.
 */
#include "tools/httpserve/PemCert.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace httpserve {

namespace {

std::string bioText(BIO* const bio) {
    char* data = nullptr;
    // BIO_get_mem_data returns the length and points data into the BIO's own buffer, so the bytes
    // are copied into the string before the caller frees the BIO.
    const long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(n));
}

void addExtension(X509* const x, X509* const issuer, const int nid, const char* const value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context names the issuer and the subject, so values such as "hash" and "keyid" can be
    // computed from their keys.
    X509V3_set_ctx(&ctx, issuer, x, nullptr, nullptr, 0);
    X509_EXTENSION* const ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) {
        throw std::runtime_error("certificate extension");
    }
    // The extension is freed right after it is added, so X509_add_ext is taken to keep a copy of
    // it.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
}

} // namespace

std::string pemOf(X509* const cert) {
    BIO* const bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    std::string text = bioText(bio);
    BIO_free(bio);
    return text;
}

std::string pemOf(EVP_PKEY* const key) {
    BIO* const bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::string text = bioText(bio);
    BIO_free(bio);
    return text;
}

X509* makeCert(EVP_PKEY* const key, const CertFields& fields, X509* const issuer,
               EVP_PKEY* const issuerKey) {
    X509* const x = X509_new();
    // The value 2 selects X.509 version 3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), fields.serial);
    // Both times are offsets in seconds from the current time.
    X509_gmtime_adj(X509_getm_notBefore(x), fields.notBefore);
    X509_gmtime_adj(X509_getm_notAfter(x), fields.notAfter);
    X509_set_pubkey(x, key);
    X509_NAME* const name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(fields.commonName), -1, -1,
                               0);
    // When there is no issuer, the certificate names itself as issuer and is signed with its own
    // key.
    X509* const by = issuer != nullptr ? issuer : x;
    X509_set_issuer_name(x, X509_get_subject_name(by));
    try {
        addExtension(x, by, NID_subject_key_identifier, "hash");
        if (fields.ca) {
            addExtension(x, by, NID_basic_constraints, "critical,CA:TRUE");
            addExtension(x, by, NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            addExtension(x, by, NID_basic_constraints, "CA:FALSE");
            if (issuer != nullptr) {
                // An authority key identifier is added only for certificates that are issued and
                // are not CAs.
                addExtension(x, by, NID_authority_key_identifier, "keyid");
            }
        }
        if (!fields.altNames.empty()) {
            addExtension(x, by, NID_subject_alt_name, fields.altNames.c_str());
        }
        if (fields.serverAuth) {
            addExtension(x, by, NID_ext_key_usage, "serverAuth");
        }
    } catch (...) {
        // Frees the unsigned certificate before rethrowing, so a failed extension leaves nothing
        // for the caller to free.
        X509_free(x);
        throw;
    }
    X509_sign(x, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return x;
}

} // namespace httpserve
