#include "unilib/printer_address.h"

namespace unilib {

namespace {

bool isDottedIpv4(const std::string& text) {
    int parts = 0;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return false;
        }
        ++parts;
        if (i == text.size()) {
            break;
        }
        if (text[i] != '.') {
            return false;
        }
        ++i;
    }
    return parts == 4;
}

}  // namespace

std::optional<PrinterAddress> parsePrinterAddress(const std::string& text) {
    PrinterAddress address;
    const std::size_t colon = text.find(':');
    address.host = text.substr(0, colon);
    if (!isDottedIpv4(address.host)) {
        return std::nullopt;
    }
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        if (port.empty() || port.size() > 5) {
            return std::nullopt;
        }
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) {
            return std::nullopt;
        }
        address.port = static_cast<std::uint16_t>(value);
    }
    return address;
}

}  // namespace unilib
