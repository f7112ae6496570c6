// The client-certificate folder reader: the input, cut at every zero byte into up to four
// files, is written to a folder of its own and searched for the key of the first certificate
// the input holds (all zeros when it holds none), so that the match, the pairing with a
// private key and the PEM output run too. What comes back must be PEM again.
#include "zq/platform/http/http_internal.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr size_t MAX_FILES = 4;

// A folder for the whole run, memory-backed where there is such a folder: a file on disk for
// every input costs milliseconds.
const std::string& folder() {
    static const std::string path = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        const std::filesystem::path p = base / ("zq-fuzz-certs-" + std::to_string(getpid()));
        std::filesystem::create_directories(p, ec);
        return p.string();
    }();
    static const bool removeAtExit =
        std::atexit([] { std::filesystem::remove_all(folder()); }) == 0;
    (void)removeAtExit;
    return path;
}

// The key bits of the first certificate in the data, as the reader compares them.
void firstKey(const uint8_t* data, size_t size, uint8_t key[zqp::HTTP_CLIENT_KEY_SIZE]) {
    std::memset(key, 0, zqp::HTTP_CLIENT_KEY_SIZE);
    BIO* const bio = BIO_new_mem_buf(data, static_cast<int>(size));
    X509* const cert = bio != nullptr ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    const unsigned char* bits = nullptr;
    int length = 0;
    if (cert != nullptr &&
        X509_PUBKEY_get0_param(nullptr, &bits, &length, nullptr, X509_get_X509_PUBKEY(cert)) == 1 &&
        length == static_cast<int>(zqp::HTTP_CLIENT_KEY_SIZE)) {
        std::memcpy(key, bits, zqp::HTTP_CLIENT_KEY_SIZE);
    }
    X509_free(cert);
    BIO_free(bio);
    ERR_clear_error();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) {
        return 0;
    }
    const std::string& dir = folder();
    size_t files = 0;
    for (size_t start = 0; start <= size && files < MAX_FILES; ++files) {
        const uint8_t* const zero =
            static_cast<const uint8_t*>(std::memchr(data + start, 0, size - start));
        const size_t end = zero != nullptr ? static_cast<size_t>(zero - data) : size;
        std::FILE* const f = std::fopen((dir + "/" + std::to_string(files)).c_str(), "wb");
        if (f == nullptr) {
            return 0;
        }
        std::fwrite(data + start, 1, end - start, f);
        std::fclose(f);
        start = end + 1;
    }
    for (size_t i = files; i < MAX_FILES; ++i) {
        std::remove((dir + "/" + std::to_string(i)).c_str());
    }
    uint8_t key[zqp::HTTP_CLIENT_KEY_SIZE];
    firstKey(data, size, key);
    std::string certPem;
    std::string keyPem;
    const zqp::HttpRequest::CertResult result =
        zqp::findClientCertificate(dir, key, certPem, keyPem);
    if (result == zqp::HttpRequest::CertResult::Ok &&
        (certPem.rfind("-----BEGIN CERTIFICATE-----", 0) != 0 ||
         keyPem.rfind("-----BEGIN PRIVATE KEY-----", 0) != 0)) {
        __builtin_trap();
    }
    return 0;
}
