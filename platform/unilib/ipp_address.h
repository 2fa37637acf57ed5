// The "ipp://" or "ipps://HOST[:PORT][/PATH]" address of an IPP printer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace unilib {

inline constexpr std::uint16_t kDefaultIppPort = 631;
inline constexpr const char* kDefaultIppPath = "/ipp/print";

// Where an IPP printer is reached, as the address named it.
struct IppAddress {
    bool tls = false;  // "ipps://": IPP over TLS from the first byte
    std::string host;  // dotted IPv4 address, IPv6 address (without brackets) or host name
    std::uint16_t port = kDefaultIppPort;
    std::string path = kDefaultIppPath;
};

// True when the text asks for IPP: it starts with "ipp://" or "ipps://" (any case).
bool isIppAddress(const std::string& text);

// "ipp://HOST[:PORT][/PATH]" or "ipps://...". HOST is a dotted IPv4 address,
// an IPv6 address in brackets ("[::1]") or a host name. PATH holds only URI
// path characters (no query, fragment, space or control character), since it
// goes into the request line and the printer-uri.
std::optional<IppAddress> parseIppAddress(const std::string& text);

// An absolute URI path (RFC 3986 path characters and percent escapes), with
// a query when withQuery is set; at most 1 KiB.
bool isUriPath(std::string_view path, bool withQuery);

// "HOST:PORT" with an IPv6 address in brackets, as URIs write an authority.
std::string authority(const std::string& host, unsigned port);

// "ipp://HOST:PORT/PATH" (or "ipps://"), the printer-uri of every request.
std::string printerUri(const IppAddress& address);

}  // namespace unilib
