// The "a.b.c.d[:port]" address of a printer speaking the printer protocol.
#include "unilib/printer_address.h"

#include "unilib/host_name.h"

namespace unilib {

std::optional<PrinterAddress> parsePrinterAddress(const std::string& text) {
    PrinterAddress address;
    const std::size_t colon = text.find(':');
    address.host = text.substr(0, colon);
    if (!isDottedIpv4(address.host)) {
        return std::nullopt;
    }
    if (colon != std::string::npos) {
        const auto port = parsePort(std::string_view(text).substr(colon + 1));
        if (!port) {
            return std::nullopt;
        }
        address.port = *port;
    }
    return address;
}

}  // namespace unilib
