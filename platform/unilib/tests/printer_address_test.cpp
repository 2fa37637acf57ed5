#include "unilib/printer_address.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterAddress, TakesDottedAddressWithOptionalPort) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        unsigned port;
    };
    const Case cases[] = {
        {"192.168.1.20", true, "192.168.1.20", unilib::kDefaultPort},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"10.0.0.1:65535", true, "10.0.0.1", 65535},
        {"10.0.0.1:0", false, "", 0},
        {"10.0.0.1:65536", false, "", 0},
        {"10.0.0.1:", false, "", 0},
        {"10.0.0.1:80x", false, "", 0},
        {"10.0.0.256", false, "", 0},
        {"10.0.0", false, "", 0},
        {"10.0.0.1.", false, "", 0},
        {"printer.local", false, "", 0},
        {"", false, "", 0},
        {"10.0.0.1\r\nX: y", false, "", 0},
        // Leading zeros: the socket layer refuses them, and C reads them as octal.
        {"127.0.0.01", false, "", 0},
        {"0127.0.0.1:80", false, "", 0},
        {"ipp://127.0.0.1", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto address = unilib::parsePrinterAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(address->host, c.host);
            EXPECT_EQ(address->port, c.port);
        }
    }
}

}  // namespace
