// The "ipp://HOST[:PORT][/PATH]" address of an IPP printer.
#include "unilib/ipp_address.h"

#include <cctype>
#include <string_view>

#include "unilib/host_name.h"

namespace unilib {

namespace {

constexpr std::string_view kScheme = "ipp://";
constexpr std::size_t kMaxPathBytes = 1024;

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
    if (text.size() < kScheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kScheme[i]) {
            return false;
        }
    }
    return true;
}

std::optional<IppAddress> parseIppAddress(const std::string& text) {
    if (!isIppAddress(text)) {
        return std::nullopt;
    }
    const std::string_view rest = std::string_view(text).substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    IppAddress address;
    if (slash != std::string_view::npos) {
        address.path = std::string(rest.substr(slash));
        if (!isUriPath(address.path, false)) {
            return std::nullopt;
        }
    }
    const auto parts = splitAuthority(authority, kDefaultIppPort);
    if (!parts || (!isDottedIpv4(parts->first) && !isHostName(parts->first))) {
        return std::nullopt;
    }
    address.host = parts->first;
    address.port = parts->second;
    return address;
}

std::string printerUri(const IppAddress& address) {
    return std::string(kScheme) + address.host + ':' + std::to_string(address.port) + address.path;
}

}  // namespace unilib
