// Address texts: dotted IPv4, host names, ports, and resolving a host.
#include "unilib/host_name.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace unilib {

namespace {

constexpr std::size_t kMaxHostNameBytes = 253;
constexpr std::size_t kMaxLabelBytes = 63;

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

bool isDottedIpv4(std::string_view text) {
    if (text.empty() || text.size() > 15) {
        return false;
    }
    const std::string copy(text);
    in_addr address{};
    return inet_pton(AF_INET, copy.c_str(), &address) == 1;
}

bool isIpv6Literal(std::string_view text) {
    if (text.empty() || text.size() > 45 || text.find(':') == std::string_view::npos) {
        return false;
    }
    const std::string copy(text);
    in6_addr address{};
    return inet_pton(AF_INET6, copy.c_str(), &address) == 1;
}

bool isLoopbackAddress(const std::string& numeric) {
    in_addr ipv4{};
    if (inet_pton(AF_INET, numeric.c_str(), &ipv4) == 1) {
        return (ntohl(ipv4.s_addr) >> 24) == 127;
    }
    in6_addr ipv6{};
    return inet_pton(AF_INET6, numeric.c_str(), &ipv6) == 1 && IN6_IS_ADDR_LOOPBACK(&ipv6);
}

bool isHostName(std::string_view text) {
    if (text.empty() || text.size() > kMaxHostNameBytes) {
        return false;
    }
    std::size_t labelStart = 0;
    bool lastLabelHasLetter = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            const std::string_view label = text.substr(labelStart, i - labelStart);
            if (label.empty() || label.size() > kMaxLabelBytes || label.front() == '-' ||
                label.back() == '-') {
                return false;
            }
            lastLabelHasLetter = false;
            for (char c : label) {
                lastLabelHasLetter = lastLabelHasLetter || isLetter(c) || c == '-';
            }
            labelStart = i + 1;
            continue;
        }
        const char c = text[i];
        if (!isLetter(c) && !isDigit(c) && c != '-') {
            return false;
        }
    }
    return lastLabelHasLetter;
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::pair<std::string, std::uint16_t>> splitAuthority(std::string_view authority,
                                                                     std::uint16_t defaultPort) {
    std::size_t colon = authority.find(':');
    std::pair<std::string, std::uint16_t> parts{std::string(authority.substr(0, colon)),
                                                defaultPort};
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        parts.first = std::string(authority.substr(1, close - 1));
        colon = close + 1 == authority.size() ? std::string_view::npos : close + 1;
        if (colon != std::string_view::npos && authority[colon] != ':') {
            return std::nullopt;
        }
    }
    if (colon != std::string_view::npos) {
        const auto port = parsePort(authority.substr(colon + 1));
        if (!port) {
            return std::nullopt;
        }
        parts.second = *port;
    }
    return parts;
}

bool isOwnHost(const std::string& host, const std::string& printerHost,
               const std::vector<std::string>& addresses) {
    const bool sameName = host.size() == printerHost.size() &&
                          strcasecmp(host.c_str(), printerHost.c_str()) == 0;
    const bool numeric = isDottedIpv4(host) || isIpv6Literal(host);
    return sameName ||
           (numeric && std::find(addresses.begin(), addresses.end(), host) != addresses.end());
}

std::vector<std::string> resolveHost(const std::string& host, std::string& reason) {
    if (isDottedIpv4(host) || isIpv6Literal(host)) {
        return {host};
    }
    if (!isHostName(host)) {
        reason = "\"" + host + "\" is not a host name";
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        reason = "the name " + host + " could not be resolved (" +
                 (error != 0 ? gai_strerror(error) : "no address") + ")";
        return {};
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    std::vector<std::string> addresses;
    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = nullptr;
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
            raw = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
        } else if (entry->ai_family == AF_INET6 && entry->ai_addr != nullptr) {
            raw = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
        }
        if (raw != nullptr && inet_ntop(entry->ai_family, raw, text, sizeof text) != nullptr &&
            std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
            addresses.emplace_back(text);
        }
    }
    if (addresses.empty()) {
        reason = "the name " + host + " has no IPv4 or IPv6 address";
    }
    return addresses;
}

}  // namespace unilib
