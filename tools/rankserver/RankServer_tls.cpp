// The ranking server's certificates: a CA and a server certificate for 127.0.0.1 and
// localhost, made once in the state folder, and the client certificate it trusts.
#include "tools/rankserver/RankServer_internal.h"

#include "tools/httpserve/PemCert.h"

#include <openssl/bio.h>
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

X509* readCert(const std::string& text) {
    BIO* const bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    X509* const x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return x;
}

SSL_CTX* makeContext(const fs::path& dir, X509* const trusted) {
    SSL_CTX* const ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr ||
        SSL_CTX_use_certificate_file(ctx, (dir / "server.pem").c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, (dir / "server-key.pem").c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        throw std::runtime_error("cannot load the server certificate from " + dir.string());
    }
    if (trusted != nullptr) {
        X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), trusted);
    }
    // A self-signed client certificate is its own authority: trusted as such, nothing else.
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(ctx), X509_V_FLAG_PARTIAL_CHAIN);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    return ctx;
}

} // namespace

void setUpTls(RankServer::Impl& impl) {
    const fs::path dir = impl.options.stateDir;
    if (!fs::exists(dir / "ca.pem") || !fs::exists(dir / "server.pem") ||
        !fs::exists(dir / "server-key.pem")) {
        makeCertificates(dir, impl.options.serverName);
    }
    impl.caFile = (dir / "ca.pem").string();
    const std::string clientFile = !impl.options.clientCertFile.empty()
                                       ? impl.options.clientCertFile
                                       : std::string(ZQ_DEVELOPMENT_CLIENT_CERT);
    X509* const client = readCert(readText(clientFile));
    if (client == nullptr) {
        throw std::runtime_error("cannot read the client certificate " + clientFile);
    }
    try {
        impl.ctx = makeContext(dir, client);
        impl.refusingCtx = makeContext(dir, nullptr);
    } catch (...) {
        X509_free(client);
        freeTls(impl);
        throw;
    }
    X509_free(client);
    ERR_clear_error();
}

void freeTls(RankServer::Impl& impl) {
    SSL_CTX_free(static_cast<SSL_CTX*>(impl.ctx));
    SSL_CTX_free(static_cast<SSL_CTX*>(impl.refusingCtx));
    impl.ctx = nullptr;
    impl.refusingCtx = nullptr;
}

} // namespace rankserver
