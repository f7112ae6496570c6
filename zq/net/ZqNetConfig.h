// zqGetNetworkConfig: the machine's IPv4 network configuration as the operator's network
// check shows it, each value as text ("0.0.0.0" for what cannot be read):
// - the adapter is the interface of the default route of lowest metric, else the up,
//   non-loopback interface with an IPv4 address of lowest index;
// - its address and mask, the default route's gateway;
// - the first two IPv4 name servers of "/etc/resolv.conf", or of systemd's
//   "/run/systemd/resolve/resolv.conf" when the first names only the local stub (127.0.0.53);
// - the DHCP server is always "0.0.0.0": Linux has no general interface for it (the lease
//   lives with whichever DHCP client the system runs);
// - the adapter's hardware address as "%02X:%02X:%02X:%02X:%02X:%02X";
// - the host name (UTF-8).
// Any thread. Depends on the platform's net service and the framework's strings.
#pragma once

#include <string>

struct ZqNetworkConfig {
    std::string address = "0.0.0.0";
    std::string mask = "0.0.0.0";
    std::string gateway = "0.0.0.0";
    std::string dns1 = "0.0.0.0";
    std::string dns2 = "0.0.0.0";
    std::string dhcpServer = "0.0.0.0";
    std::string mac = "0.0.0.0";
    std::string hostName = "0.0.0.0";
};

// False when no adapter was found (the values then stay "0.0.0.0", the host name aside).
bool zqGetNetworkConfig(ZqNetworkConfig& out);
