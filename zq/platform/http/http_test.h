// Test hooks of the HTTP service: tests trust a certificate authority of their own making, as
// the configured one or in place of the system's, and feed answer heads to the header parser.
#pragma once

#include "zq/platform/http/http.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zqp {

// Certificates of HTTPS servers are checked against the authorities in this PEM file instead
// of the system's; empty restores the system's.
void httpSetTrustedCaFile(const std::string& path);
// The authorities that stand for the system's (when no CA file is configured); empty restores
// the system's own.
void httpSetSystemCaFile(const std::string& path);
// Resolves a host name for the requests in place of the system's resolver: fills the addresses
// ("1.2.3.4", "[::1]") and returns 0, or a getaddrinfo error. May block; an empty function
// restores the system's resolver.
using HttpResolver = std::function<int(const std::string& host, std::vector<std::string>& out)>;
void httpSetResolver(HttpResolver resolver);
// A request that never goes out, whose answer head is these bytes as the worker would have
// received them: each line (up to and with its line feed) through the header callback, as
// long as the callback takes it. The queries then answer from what it kept.
std::unique_ptr<HttpRequest> httpRequestWithHead(const std::string& head);

} // namespace zqp
