/*
 * Parses the text of the route table and of resolv.conf, and prints IPv4 addresses. Both parsers
 * split the input into lines and each line into blank-separated fields, and skip a line whose
 * fields do not parse in full. zqParseDefaultRoute keeps the up default route of lowest metric,
 * and zqParseNameServers keeps the first valid dotted nameserver lines.
 */
#include "zq/net/ZqNetConfigText.h"

#include <charconv>
#include <cstdio>

namespace {

// RTF_UP is the flag bit tested on each route; the indexes pick fields of a split line, and a line
// with fewer than ROUTE_FIELDS fields is skipped.
constexpr uint32_t RTF_UP = 0x0001;
constexpr size_t FIELD_IFACE = 0;
constexpr size_t FIELD_DESTINATION = 1;
constexpr size_t FIELD_GATEWAY = 2;
constexpr size_t FIELD_FLAGS = 3;
constexpr size_t FIELD_METRIC = 6;
constexpr size_t FIELD_MASK = 7;
constexpr size_t ROUTE_FIELDS = 8;

std::vector<std::string_view> splitBlanks(const std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        // Space, tab and carriage return all separate fields, so CRLF line ends leave no '\r' in a
        // field; runs of blanks give no empty fields.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

template <class F> void forEachLine(const std::string_view text, F&& f) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        f(text.substr(start, end - start));
        // A last line without '\n' is still passed on, and a trailing '\n' adds no empty line.
        start = end + 1;
    }
}

bool parseNumber(const std::string_view s, const int base, uint32_t& out) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    // The whole field must be consumed: "12x" fails, and so does an empty field.
    return error == std::errc{} && end == s.data() + s.size();
}

bool parseDotted(const std::string_view s, ZqIpv4& out) {
    size_t part = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = s.find('.', start);
        const std::string_view piece =
            s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        uint32_t value = 0;
        if (part == 4 || piece.empty() || piece.size() > 3 || !parseNumber(piece, 10, value) ||
            value > 255) {
            return false;
        }
        out[part++] = static_cast<uint8_t>(value);
        if (dot == std::string_view::npos) {
            return part == 4;
        }
        start = dot + 1;
    }
}

} // namespace

bool zqParseDefaultRoute(const std::string_view table, ZqDefaultRoute& out) {
    bool found = false;
    forEachLine(table, [&](const std::string_view line) {
        const std::vector<std::string_view> f = splitBlanks(line);
        uint32_t destination = 1, gateway = 0, flags = 0, metric = 0, mask = 1;
        if (f.size() < ROUTE_FIELDS || !parseNumber(f[FIELD_DESTINATION], 16, destination) ||
            !parseNumber(f[FIELD_GATEWAY], 16, gateway) ||
            !parseNumber(f[FIELD_FLAGS], 16, flags) || !parseNumber(f[FIELD_METRIC], 10, metric) ||
            !parseNumber(f[FIELD_MASK], 16, mask)) {
            return;
        }
        if (destination != 0 || mask != 0 || (flags & RTF_UP) == 0 ||
            (found && metric >= out.metric)) {
            return;
        }
        // Example: a gateway field "0101A8C0" is 0xC0A80101; its low byte comes first, giving
        // 192.168.1.1.
        out.interfaceName = std::string(f[FIELD_IFACE]);
        // The word is the address as it lies in memory on a little-endian machine.
        out.gateway = {static_cast<uint8_t>(gateway), static_cast<uint8_t>(gateway >> 8),
                       static_cast<uint8_t>(gateway >> 16), static_cast<uint8_t>(gateway >> 24)};
        out.metric = metric;
        found = true;
    });
    return found;
}

std::vector<ZqIpv4> zqParseNameServers(const std::string_view resolvConf, const size_t most) {
    std::vector<ZqIpv4> servers;
    forEachLine(resolvConf, [&](const std::string_view line) {
        const std::vector<std::string_view> f = splitBlanks(line);
        ZqIpv4 address{};
        // Lines read after `most` servers have been found are split but ignored; a nameserver line
        // with an IPv6 or malformed address is skipped.
        if (servers.size() < most && f.size() >= 2 && f[0] == "nameserver" &&
            parseDotted(f[1], address)) {
            servers.push_back(address);
        }
    });
    return servers;
}

std::string zqIpv4Text(const ZqIpv4& address) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
    return text;
}
