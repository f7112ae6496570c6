// The network configuration's sources on Linux: interface addresses through getifaddrs and
// the route and resolver files read whole.
#include "zq/platform/net/net.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

namespace zqp {

namespace {

constexpr size_t MAX_CONFIG_FILE = 64 * 1024;

} // namespace

// Rows are cleared only after getifaddrs succeeds, so on failure the caller's vector is left as it
// was. An interface with two IPv4 addresses yields two rows with the same name and index.
bool readInterfaceAddresses(std::vector<InterfaceAddress>& rows) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    rows.clear();
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // Entries with no address (an interface that is down may have none) or another family are
        // skipped.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || a->ifa_name == nullptr) {
            continue;
        }
        InterfaceAddress row;
        row.name = a->ifa_name;
        row.index = ::if_nametoindex(a->ifa_name);
        row.up = (a->ifa_flags & IFF_UP) != 0;
        row.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        sockaddr_in in{};
        // Copying into a sockaddr_in leaves sin_addr in network order, so the bytes come out most
        // significant first.
        std::memcpy(&in, a->ifa_addr, sizeof in);
        std::memcpy(row.address, &in.sin_addr, 4);
        // Without a netmask the row's mask stays all zero.
        if (a->ifa_netmask != nullptr) {
            std::memcpy(&in, a->ifa_netmask, sizeof in);
            std::memcpy(row.mask, &in.sin_addr, 4);
        }
        rows.push_back(std::move(row));
    }
    ::freeifaddrs(list);
    return true;
}

bool readNetConfigFile(const char* const path, std::string& text) {
    text.clear();
    std::FILE* const f = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (f == nullptr) {
        return false;
    }
    char buffer[4096];
    size_t n = 0;
    // Reading stops once the text reaches the cap, but the last chunk can pass it: 65535 bytes
    // plus 4096 gives 69631, cut back to 65536 below.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < MAX_CONFIG_FILE) {
        text.append(buffer, n);
    }
    // A file cut at the cap still counts as read; only a stream error returns false.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (text.size() > MAX_CONFIG_FILE) {
        text.resize(MAX_CONFIG_FILE);
    }
    return ok;
}

} // namespace zqp
