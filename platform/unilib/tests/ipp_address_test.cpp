#include "unilib/ipp_address.h"

#include <gtest/gtest.h>

#include "unilib/host_name.h"

namespace {

TEST(IppAddress, HostPortAndPathWithTheirDefaults) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        unsigned port;
        const char* path;
    };
    const Case cases[] = {
        {"ipp://localhost", true, "localhost", 631, "/ipp/print"},
        {"IPP://127.0.0.1:8631", true, "127.0.0.1", 8631, "/ipp/print"},
        {"ipp://printer.example:631/ipp/print/lf%202500", true, "printer.example", 631,
         "/ipp/print/lf%202500"},
        {"ipp://localhost/", true, "localhost", 631, "/"},
        {"ipp://", false, "", 0, ""},
        {"ipp://127.0.0.01", false, "", 0, ""},
        {"ipp://[::1]:631", false, "", 0, ""},
        {"ipp://localhost:0", false, "", 0, ""},
        {"ipp://localhost:70000", false, "", 0, ""},
        {"ipp://localhost:631/a b", false, "", 0, ""},
        {"ipp://localhost/ipp?x=1", false, "", 0, ""},
        {"ipp://localhost/ipp\r\nX: y", false, "", 0, ""},
        {"ipp://user@localhost", false, "", 0, ""},
        {"ipp://-bad-.example", false, "", 0, ""},
        {"ipp://10.0.0", false, "", 0, ""},
        {"ipps://localhost", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        const auto address = unilib::parseIppAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(address->host, c.host);
            EXPECT_EQ(address->port, c.port);
            EXPECT_EQ(address->path, c.path);
        }
    }
    EXPECT_EQ(unilib::printerUri(*unilib::parseIppAddress("ipp://localhost")),
              "ipp://localhost:631/ipp/print");
}

TEST(HostName, LocalhostResolvesAndDottedAddressesStayAsTheyAre) {
    EXPECT_EQ(unilib::resolveIpv4("localhost").value_or(""), "127.0.0.1");
    EXPECT_EQ(unilib::resolveIpv4("127.0.0.7").value_or(""), "127.0.0.7");
    // Never looked up: no name, and no mistyped address read the C library's way.
    for (const char* text : {"127.0.0.01", "127.1", "0x7f.0.0.1", "a b", "", "10.0.0"}) {
        EXPECT_FALSE(unilib::resolveIpv4(text)) << text;
    }
}

}  // namespace
