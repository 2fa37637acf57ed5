// Printer addresses of IPP printers, and what their hosts stand for.
#include "unilib/ipp_address.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "unilib/host_name.h"

namespace {

TEST(IppAddress, HostPortAndPathWithTheirDefaults) {
    struct Case {
        const char* text;
        bool valid;
        bool tls;
        const char* host;
        unsigned port;
        const char* path;
    };
    const Case cases[] = {
        {"ipp://localhost", true, false, "localhost", 631, "/ipp/print"},
        {"IPP://127.0.0.1:8631", true, false, "127.0.0.1", 8631, "/ipp/print"},
        {"ipp://printer.example:631/ipp/print/lf%202500", true, false, "printer.example", 631,
         "/ipp/print/lf%202500"},
        {"ipp://localhost/", true, false, "localhost", 631, "/"},
        {"ipp://[::1]:8631/printers/wide", true, false, "::1", 8631, "/printers/wide"},
        {"IPPS://[fd00::20]", true, true, "fd00::20", 631, "/ipp/print"},
        {"ipps://localhost:8632", true, true, "localhost", 8632, "/ipp/print"},
        {"ipp://[::1", false, false, "", 0, ""},
        {"ipp://[::1]x", false, false, "", 0, ""},
        {"ipp://[127.0.0.1]", false, false, "", 0, ""},
        {"ipp://[fe80::1%eth0]", false, false, "", 0, ""},
        {"ipp://::1", false, false, "", 0, ""},
        {"ipp://", false, false, "", 0, ""},
        {"ipp://127.0.0.01", false, false, "", 0, ""},
        {"ipp://localhost:0", false, false, "", 0, ""},
        {"ipp://localhost:70000", false, false, "", 0, ""},
        {"ipp://localhost:631/a b", false, false, "", 0, ""},
        {"ipp://localhost/ipp?x=1", false, false, "", 0, ""},
        {"ipp://localhost/ipp\r\nX: y", false, false, "", 0, ""},
        {"ipp://user@localhost", false, false, "", 0, ""},
        {"ipp://-bad-.example", false, false, "", 0, ""},
        {"ipp://10.0.0", false, false, "", 0, ""},
        {"ippx://localhost", false, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        const auto address = unilib::parseIppAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(address->tls, c.tls) << c.text;
            EXPECT_EQ(address->host, c.host);
            EXPECT_EQ(address->port, c.port);
            EXPECT_EQ(address->path, c.path);
        }
    }
    EXPECT_EQ(unilib::printerUri(*unilib::parseIppAddress("ipp://localhost")),
              "ipp://localhost:631/ipp/print");
    EXPECT_EQ(unilib::printerUri(*unilib::parseIppAddress("ipps://[::1]:8631/x")),
              "ipps://[::1]:8631/x");
}

TEST(HostName, LocalhostResolvesAndNumericAddressesStayAsTheyAre) {
    std::string reason;
    const auto local = unilib::resolveHost("localhost", reason);
    EXPECT_NE(std::find(local.begin(), local.end(), "127.0.0.1"), local.end());
    EXPECT_EQ(unilib::resolveHost("127.0.0.7", reason), std::vector<std::string>{"127.0.0.7"});
    EXPECT_EQ(unilib::resolveHost("::1", reason), std::vector<std::string>{"::1"});
    // Never looked up: no name, and no mistyped address read the C library's way.
    for (const char* text : {"127.0.0.01", "127.1", "0x7f.0.0.1", "a b", "", "10.0.0"}) {
        reason.clear();
        EXPECT_TRUE(unilib::resolveHost(text, reason).empty()) << text;
        EXPECT_NE(reason.find("is not a host name"), std::string::npos) << text;
    }
}

}  // namespace
