// Reads arbitrary bytes as a route table and as a resolver file. A default route found must
// name an interface that is a field of the text; at most the asked number of name servers
// comes back.
#include "zq/net/ZqNetConfigText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ZqDefaultRoute route;
    if (zqParseDefaultRoute(text, route) &&
        (route.interfaceName.empty() || text.find(route.interfaceName) == std::string_view::npos)) {
        std::abort();
    }
    if (zqParseNameServers(text, 2).size() > 2) {
        std::abort();
    }
    return 0;
}
