// The "a.b.c.d[:port]" address of a printer speaking the printer protocol.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace unilib {

inline constexpr std::uint16_t kDefaultPort = 8290;

struct PrinterAddress {
    std::string host;  // dotted IPv4 text
    std::uint16_t port = kDefaultPort;
};

// "a.b.c.d" or "a.b.c.d:port" (port 1..65535), the address written as the
// socket layer accepts it (no leading zeros). Anything else, including
// host names, is rejected: the text also goes into the request's Host line.
std::optional<PrinterAddress> parsePrinterAddress(const std::string& text);

}  // namespace unilib
