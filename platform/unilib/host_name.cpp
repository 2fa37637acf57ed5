// Address texts: dotted IPv4, host names, ports, and resolving a host.
#include "unilib/host_name.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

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
    const std::size_t colon = authority.find(':');
    std::pair<std::string, std::uint16_t> parts{std::string(authority.substr(0, colon)),
                                                defaultPort};
    if (colon != std::string_view::npos) {
        const auto port = parsePort(authority.substr(colon + 1));
        if (!port) {
            return std::nullopt;
        }
        parts.second = *port;
    }
    return parts;
}

std::optional<std::string> resolveIpv4(const std::string& host) {
    if (isDottedIpv4(host)) {
        return host;
    }
    if (!isHostName(host)) {
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) {
            continue;
        }
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
            return std::string(text);
        }
    }
    return std::nullopt;
}

}  // namespace unilib
