// The ranking server's certificates: a CA and a server certificate for 127.0.0.1 and
// localhost, made once in the state folder, and the client certificates it trusts: exactly
// those of the configured file, byte for byte. A certificate issued by one of them is refused
// whatever its chain, so that a development certificate that may sign (CA:TRUE) lends its
// trust to nothing else.
#include "tools/rankserver/RankServer_internal.h"

#include "tools/httpserve/PemCert.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace rankserver {

namespace {

using httpserve::makeCert;
using httpserve::pemOf;

constexpr long DAY = 24 * 60 * 60;
constexpr long VALID_DAYS = 3650;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Makes ca.pem, server.pem and server-key.pem in the folder, the server's for the name given
// (empty: 127.0.0.1 and localhost).
void makeCertificates(const fs::path& dir, const std::string& name) {
    EVP_PKEY* const caKey = EVP_RSA_gen(2048);
    EVP_PKEY* const serverKey = EVP_RSA_gen(2048);
    if (caKey == nullptr || serverKey == nullptr) {
        throw std::runtime_error("cannot make keys");
    }
    httpserve::CertFields caFields;
    caFields.commonName = "zqrankserver local CA";
    caFields.notBefore = -DAY;
    caFields.notAfter = VALID_DAYS * DAY;
    caFields.ca = true;
    caFields.serial = 1;
    httpserve::CertFields serverFields = caFields;
    serverFields.commonName = name.empty() ? "127.0.0.1" : name.c_str();
    serverFields.altNames = name.empty() ? "IP:127.0.0.1,DNS:localhost" : "DNS:" + name;
    serverFields.ca = false;
    serverFields.serverAuth = true;
    serverFields.serial = 2;
    X509* const ca = makeCert(caKey, caFields, nullptr, nullptr);
    X509* const server = makeCert(serverKey, serverFields, ca, caKey);
    writeText(dir / "server-key.pem", pemOf(serverKey));
    fs::permissions(dir / "server-key.pem", fs::perms::owner_read | fs::perms::owner_write);
    writeText(dir / "server.pem", pemOf(server));
    // Written last: its presence says the set is whole.
    writeText(dir / "ca.pem", pemOf(ca));
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
}

// Every certificate of a PEM text, encoded (DER).
std::vector<std::string> readCerts(const std::string& text) {
    std::vector<std::string> out;
    BIO* const bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    while (X509* const x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        unsigned char* der = nullptr;
        const int n = i2d_X509(x, &der);
        if (n > 0) {
            out.emplace_back(reinterpret_cast<const char*>(der), static_cast<size_t>(n));
        }
        OPENSSL_free(der);
        X509_free(x);
    }
    BIO_free(bio);
    ERR_clear_error();
    return out;
}

// Replaces the chain check: the client's own certificate must be one of the trusted ones.
int verifyExactly(X509_STORE_CTX* const store, void* const arg) {
    const auto* const trusted = static_cast<const std::vector<std::string>*>(arg);
    X509* const leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf != nullptr && trusted != nullptr) {
        unsigned char* der = nullptr;
        const int n = i2d_X509(leaf, &der);
        const std::string mine =
            n > 0 ? std::string(reinterpret_cast<const char*>(der), static_cast<size_t>(n)) : "";
        OPENSSL_free(der);
        for (const std::string& t : *trusted) {
            if (!mine.empty() && t == mine) {
                X509_STORE_CTX_set_error(store, X509_V_OK);
                return 1;
            }
        }
    }
    X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_UNTRUSTED);
    return 0;
}

// The server's certificate and key, read from their PEM text in one library context; both of
// its contexts take them (decoding a key is the costly part of a start).
struct Identity {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    Identity(OSSL_LIB_CTX* const library, const std::string& certPem, const std::string& keyPem) {
        BIO* const certBio = BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size()));
        cert = X509_new_ex(library, nullptr);
        if (certBio == nullptr || cert == nullptr ||
            PEM_read_bio_X509(certBio, &cert, nullptr, nullptr) == nullptr) {
            X509_free(cert);
            cert = nullptr;
        }
        BIO_free(certBio);
        BIO* const keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
        key = keyBio != nullptr
                  ? PEM_read_bio_PrivateKey_ex(keyBio, nullptr, nullptr, nullptr, library, nullptr)
                  : nullptr;
        BIO_free(keyBio);
    }
    Identity(const Identity&) = delete;
    Identity& operator=(const Identity&) = delete;
    ~Identity() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

SSL_CTX* makeContext(OSSL_LIB_CTX* const library, const Identity& identity, const fs::path& dir,
                     std::vector<std::string>* const trusted) {
    SSL_CTX* const ctx = SSL_CTX_new_ex(library, nullptr, TLS_server_method());
    if (ctx == nullptr || identity.cert == nullptr || identity.key == nullptr ||
        SSL_CTX_use_certificate(ctx, identity.cert) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, identity.key) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        throw std::runtime_error("cannot load the server certificate from " + dir.string());
    }
    // An offer of TLS 1.0 or 1.1 is answered with the protocol_version alert.
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_cert_verify_callback(ctx, &verifyExactly, trusted);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    return ctx;
}

} // namespace

void setUpTls(RankServer::Impl& impl, const unsigned workers) {
    const fs::path dir = impl.options.stateDir;
    if (!fs::exists(dir / "ca.pem") || !fs::exists(dir / "server.pem") ||
        !fs::exists(dir / "server-key.pem")) {
        makeCertificates(dir, impl.options.serverName);
    }
    impl.caFile = (dir / "ca.pem").string();
    const std::string clientFile = !impl.options.clientCertFile.empty()
                                       ? impl.options.clientCertFile
                                       : developmentClientCertFile();
    impl.trustedClients = readCerts(readText(clientFile));
    if (impl.trustedClients.empty()) {
        throw std::runtime_error("cannot read the client certificate " + clientFile);
    }
    const std::string certPem = readText(dir / "server.pem");
    const std::string keyPem = readText(dir / "server-key.pem");
    try {
        for (unsigned i = 0; i < workers; ++i) {
            RankServer::Impl::Tls& tls = impl.tls.emplace_back();
            auto* const library = OSSL_LIB_CTX_new();
            tls.library = library;
            if (library == nullptr) {
                throw std::runtime_error("cannot make a TLS library context");
            }
            const Identity identity(library, certPem, keyPem);
            tls.trusting = makeContext(library, identity, dir, &impl.trustedClients);
            tls.refusing = makeContext(library, identity, dir, nullptr);
        }
    } catch (...) {
        freeTls(impl);
        throw;
    }
    ERR_clear_error();
}

std::string developmentClientCertFile() {
    return ZQ_DEVELOPMENT_CLIENT_CERT;
}

void freeTls(RankServer::Impl& impl) {
    for (const RankServer::Impl::Tls& tls : impl.tls) {
        SSL_CTX_free(static_cast<SSL_CTX*>(tls.trusting));
        SSL_CTX_free(static_cast<SSL_CTX*>(tls.refusing));
        OSSL_LIB_CTX_free(static_cast<OSSL_LIB_CTX*>(tls.library));
    }
    impl.tls.clear();
}

} // namespace rankserver
