// The "ipp://HOST[:PORT][/PATH]" address of an IPP printer.
#include "unilib/ipp_address.h"

#include <cctype>
#include <string_view>

#include "unilib/host_name.h"

namespace unilib {

namespace {

constexpr std::string_view kIpp = "ipp://";
constexpr std::string_view kIpps = "ipps://";
constexpr std::size_t kMaxPathBytes = 1024;

bool startsWithScheme(const std::string& text, std::string_view scheme) {
    if (text.size() < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != scheme[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isUriPath(std::string_view path, bool withQuery) {
    if (path.size() > kMaxPathBytes || path.empty() || path.front() != '/') {
        return false;
    }
    const std::string_view kAllowed =
        withQuery ? std::string_view("-._~!$&'()*+,;=:@/?") : std::string_view("-._~!$&'()*+,;=:@/");
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || kAllowed.find(c) != std::string_view::npos) {
            continue;
        }
        if (c == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

bool isIppAddress(const std::string& text) {
    return startsWithScheme(text, kIpp) || startsWithScheme(text, kIpps);
}

std::optional<IppAddress> parseIppAddress(const std::string& text) {
    if (!isIppAddress(text)) {
        return std::nullopt;
    }
    IppAddress address;
    address.tls = startsWithScheme(text, kIpps);
    const std::size_t schemeSize = address.tls ? kIpps.size() : kIpp.size();
    const std::string_view rest = std::string_view(text).substr(schemeSize);
    const std::size_t slash = rest.find('/');
    const std::string_view written = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        address.path = std::string(rest.substr(slash));
        if (!isUriPath(address.path, false)) {
            return std::nullopt;
        }
    }
    const auto parts = splitAuthority(written, kDefaultIppPort);
    const bool bracketed = !written.empty() && written.front() == '[';
    if (!parts || (bracketed ? !isIpv6Literal(parts->first)
                             : !isDottedIpv4(parts->first) && !isHostName(parts->first))) {
        return std::nullopt;
    }
    address.host = parts->first;
    address.port = parts->second;
    return address;
}

std::string authority(const std::string& host, unsigned port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? '[' + host + ']' : host) + ':' + std::to_string(port);
}

std::string printerUri(const IppAddress& address) {
    return std::string(address.tls ? kIpps : kIpp) + authority(address.host, address.port) +
           address.path;
}

}  // namespace unilib
