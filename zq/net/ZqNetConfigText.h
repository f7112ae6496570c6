// The texts the network configuration is read from, taken apart: the kernel's IPv4 route
// table ("/proc/net/route") and a resolver file ("resolv.conf"). Plain code over text; the
// files are read by the platform layer. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using ZqIpv4 = std::array<uint8_t, 4>;

struct ZqDefaultRoute {
    std::string interfaceName;
    ZqIpv4 gateway{};
    uint32_t metric = 0;
};

// The usable default route (destination and mask 0, flag RTF_UP) of lowest metric; false when
// the table has none. Addresses in the table are hex words in the kernel's (little-endian)
// byte order; lines that do not parse are skipped.
bool zqParseDefaultRoute(std::string_view table, ZqDefaultRoute& out);
// The IPv4 "nameserver" entries in file order, at most `most`; IPv6 entries, comments ('#',
// ';') and other keywords are skipped.
std::vector<ZqIpv4> zqParseNameServers(std::string_view resolvConf, size_t most);
// "a.b.c.d".
std::string zqIpv4Text(const ZqIpv4& address);
