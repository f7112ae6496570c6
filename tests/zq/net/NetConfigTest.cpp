// The network configuration: the route table and resolver texts taken apart as tables of
// cases, and the machine's own configuration in its forms.
#include "zq/net/ZqNetConfig.h"
#include "zq/net/ZqNetConfigText.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// The tab-separated column header of the route table. The cases that expect a route put it first,
// so the parser has to get past a header line, while the damaged and empty cases have none.
constexpr const char* HEADER =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Only default routes count, meaning destination 00000000 with the up flag set, and the lowest
// metric wins whatever the line order. Addresses are hex in reversed byte order: FE01A8C0 read
// backwards is C0.A8.01.FE, which is 192.168.1.254. The down case differs from the first case only
// in flags 0002 instead of 0003.
TEST(NetConfig, DefaultRouteOfLowestMetric) {
    struct Row {
        const char* name;
        std::string table;
        bool found;
        const char* iface;
        const char* gateway;
    };
    const Row rows[] = {
        {"one default route",
         std::string(HEADER) + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n" +
             "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         true, "eth0", "192.168.0.1"},
        {"the default route on another interface than the first line's",
         std::string(HEADER) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" +
             "wlan0\t00000000\t01010A0A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         true, "wlan0", "10.10.1.1"},
        {"two default routes: the lower metric wins",
         std::string(HEADER) + "wlan0\t00000000\t01010A0A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n" +
             "eth1\t00000000\tFE01A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         true, "eth1", "192.168.1.254"},
        {"a default route that is down",
         std::string(HEADER) + "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n",
         false, "", ""},
        {"no default route",
         std::string(HEADER) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         false, "", ""},
        {"damaged lines", "eth0 zz 00 01\n\n\t\t\neth0\t00000000\n", false, "", ""},
        {"empty", "", false, "", ""},
    };
    for (const Row& r : rows) {
        ZqDefaultRoute route;
        // On false the route's fields are left unchecked, so the parser's output then has no
        // meaning the test relies on.
        EXPECT_EQ(zqParseDefaultRoute(r.table, route), r.found) << r.name;
        if (r.found) {
            EXPECT_EQ(route.interfaceName, r.iface) << r.name;
            EXPECT_EQ(zqIpv4Text(route.gateway), r.gateway) << r.name;
        }
    }
}

// The limit of 2 keeps the first two IPv4 name servers in file order and drops the third. IPv6
// entries and malformed addresses (an octet over 255, too few or too many parts) are skipped
// without using up a slot. Lines starting with # or ; are ignored, as are options and search
// lines, and leading blanks, tabs and a trailing CR are tolerated.
TEST(NetConfig, NameServersInFileOrder) {
    struct Row {
        const char* name;
        const char* text;
        std::vector<std::string> servers;
    };
    const Row rows[] = {
        {"two of three",
         "nameserver 8.8.8.8\nnameserver 1.1.1.1\nnameserver 9.9.9.9\n",
         {"8.8.8.8", "1.1.1.1"}},
        {"IPv6 skipped", "nameserver 2001:db8::1\nnameserver 192.168.0.1\n", {"192.168.0.1"}},
        {"comments and options",
         "# nameserver 1.2.3.4\n; nameserver 5.6.7.8\noptions edns0 trust-ad\nsearch lan\n"
         "  nameserver\t10.0.0.1  \r\n",
         {"10.0.0.1"}},
        {"the stub", "nameserver 127.0.0.53\noptions edns0\n", {"127.0.0.53"}},
        {"bad addresses", "nameserver 300.1.1.1\nnameserver 1.2.3\nnameserver 1.2.3.4.5\n", {}},
        {"empty", "", {}},
    };
    for (const Row& r : rows) {
        std::vector<std::string> got;
        for (const ZqIpv4& a : zqParseNameServers(r.text, 2)) {
            got.push_back(zqIpv4Text(a));
        }
        EXPECT_EQ(got, r.servers) << r.name;
    }
}

// Runs against the real machine, so only the form of the results is checked. Every address field
// must be dotted text even when nothing was found, and dhcpServer is always 0.0.0.0.
TEST(NetConfig, TheMachinesConfigurationIsInItsForms) {
    ZqNetworkConfig config;
    const bool found = zqGetNetworkConfig(config);
    const std::regex dotted(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})");
    EXPECT_EQ(config.dhcpServer, "0.0.0.0");
    for (const std::string* v :
         {&config.address, &config.mask, &config.gateway, &config.dns1, &config.dns2}) {
        EXPECT_TRUE(std::regex_match(*v, dotted)) << *v;
    }
    if (found) {
        EXPECT_NE(config.address, "0.0.0.0");
        EXPECT_TRUE(config.mac == "0.0.0.0" ||
                    std::regex_match(config.mac, std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}")))
            << config.mac;
    }
}

} // namespace
