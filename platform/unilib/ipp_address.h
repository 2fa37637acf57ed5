// The "ipp://HOST[:PORT][/PATH]" address of an IPP printer.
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
    std::string host;  // dotted IPv4 address or host name, as written
    std::uint16_t port = kDefaultIppPort;
    std::string path = kDefaultIppPath;
};

// True when the text asks for IPP: it starts with "ipp://" (any case).
bool isIppAddress(const std::string& text);

// "ipp://HOST[:PORT][/PATH]". HOST is a dotted IPv4 address or a host name
// (IPv6 literals are refused: the connection is IPv4). PATH holds only URI
// path characters (no query, fragment, space or control character), since it
// goes into the request line and the printer-uri.
std::optional<IppAddress> parseIppAddress(const std::string& text);

// An absolute URI path (RFC 3986 path characters and percent escapes), with
// a query when withQuery is set; at most 1 KiB.
bool isUriPath(std::string_view path, bool withQuery);

// "ipp://HOST:PORT/PATH", the printer-uri of every request.
std::string printerUri(const IppAddress& address);

}  // namespace unilib
