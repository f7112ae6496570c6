/*
 * Fills ZqNetworkConfig from the host name, the route table file, the interface addresses, the
 * resolver files and the hardware-address table. A default route picks the adapter by interface
 * name; without one, the up, non-loopback interface of lowest index is taken. The name servers are
 * filled even when no adapter is found, and that case is the only false result.
 */
#include "zq/net/ZqNetConfig.h"

#include "zq/net/ZqNetAddress.h"
#include "zq/net/ZqNetConfigText.h"
#include "zq/platform/net/net.h"

#include <cstdio>

namespace {

constexpr const char* ROUTE_FILE = "/proc/net/route";
constexpr const char* RESOLV_FILE = "/etc/resolv.conf";
constexpr const char* SYSTEMD_RESOLV_FILE = "/run/systemd/resolve/resolv.conf";
constexpr ZqIpv4 STUB_RESOLVER = {127, 0, 0, 53};

ZqIpv4 bytes(const uint8_t* p) {
    return {p[0], p[1], p[2], p[3]};
}

std::vector<ZqIpv4> nameServers() {
    std::string text;
    std::vector<ZqIpv4> servers;
    if (zqp::readNetConfigFile(RESOLV_FILE, text)) {
        servers = zqParseNameServers(text, 2);
    }
    bool stubOnly = !servers.empty();
    for (const ZqIpv4& s : servers) {
        stubOnly = stubOnly && s == STUB_RESOLVER;
    }
    if (stubOnly && zqp::readNetConfigFile(SYSTEMD_RESOLV_FILE, text)) {
        servers = zqParseNameServers(text, 2);
    }
    return servers;
}

} // namespace

bool zqGetNetworkConfig(ZqNetworkConfig& out) {
    out = ZqNetworkConfig{};
    ZqString host;
    ZqStringMb utf8;
    if (zqGetHostName(host) && zqChar2Utf8(host.c_str(), -1, utf8) > 0) {
        out.hostName = utf8;
    }
    std::string routes;
    ZqDefaultRoute route;
    const bool hasRoute =
        zqp::readNetConfigFile(ROUTE_FILE, routes) && zqParseDefaultRoute(routes, route);
    std::vector<zqp::InterfaceAddress> addresses;
    zqp::readInterfaceAddresses(addresses);
    const zqp::InterfaceAddress* adapter = nullptr;
    for (const zqp::InterfaceAddress& a : addresses) {
        // With a route, the first interface whose name matches is taken; without one, the loop
        // runs through all and keeps the lowest index.
        if (hasRoute ? a.name == route.interfaceName
                     : a.up && !a.loopback && (adapter == nullptr || a.index < adapter->index)) {
            adapter = &a;
            if (hasRoute) {
                break;
            }
        }
    }
    const std::vector<ZqIpv4> servers = nameServers();
    if (!servers.empty()) {
        out.dns1 = zqIpv4Text(servers[0]);
    }
    if (servers.size() > 1) {
        out.dns2 = zqIpv4Text(servers[1]);
    }
    if (adapter == nullptr) {
        return false;
    }
    out.address = zqIpv4Text(bytes(adapter->address));
    out.mask = zqIpv4Text(bytes(adapter->mask));
    if (hasRoute) {
        out.gateway = zqIpv4Text(route.gateway);
    }
    std::vector<zqp::InterfaceRow> links;
    if (zqp::readInterfaceTable(links)) {
        for (const zqp::InterfaceRow& link : links) {
            if (link.index == adapter->index && link.physicalAddressLength >= 6) {
                const uint8_t* const m = link.physicalAddress;
                char text[18] = {};
                std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2],
                              m[3], m[4], m[5]);
                out.mac = text;
            }
        }
    }
    return true;
}
