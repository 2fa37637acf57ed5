// The file of printer certificates trusted on first use: its reader, and
// pinning, matching and replacing through it.
#include "unilib/certificate_pins.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "whole_file.h"

namespace {

namespace fs = std::filesystem;

const std::string kA =
    "72:85:86:81:C3:A2:BD:97:2F:FC:95:A5:1B:56:BC:70:CF:74:50:5A:1B:5D:01:D3:BB:C8:69:DD:F6:58:1B:32";
const std::string kB =
    "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";

TEST(PinFile, ReadsPinsAndRefusesDamagedLinesByNumber) {
    struct Case {
        std::string text;
        int badLine;  // 0: read
        std::size_t pins;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"# only a comment\n\n", 0, 0},
        {"localhost:631 " + kA + "\r\n[::1]:631 " + kB + "\n", 0, 2},
        {"localhost:631 " + kA, 0, 1},  // no final line end
        {"# c\nlocalhost:631\n", 2, 0},
        {"localhost:631  " + kA + "\n", 1, 0},             // two spaces
        {"localhost:631 " + kA.substr(0, 92) + "\n", 1, 0},  // cut short
        {"localhost:631 7285868", 1, 0},
        {"a:1 " + kA + "\nb:1 " + std::string(kA).replace(0, 2, "zz") + "\n", 2, 0},
        {"localhost:631 " + std::string("72858681c3a2bd972ffc95a51b56bc70cf74505a1b5d01d3bbc869ddf6581b32"), 1, 0},
        {"a:1 " + kA + "\na:1 " + kB + "\n", 2, 0},  // a printer twice
        {" a:1 " + kA + "\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unilib::PinMap pins;
        int badLine = 0;
        EXPECT_EQ(unilib::parsePinFile(c.text, pins, badLine), c.badLine == 0);
        EXPECT_EQ(pins.size(), c.pins);
        if (c.badLine != 0) {
            EXPECT_EQ(badLine, c.badLine);
        }
    }
}

TEST(PinFile, FingerprintsAreTakenInEveryTypedFormAndWrittenInOne) {
    EXPECT_EQ(unilib::parseFingerprint(kA), kA);
    EXPECT_EQ(unilib::parseFingerprint("72858681c3a2bd972ffc95a51b56bc70cf74505a1b5d01d3bbc869ddf6581b32"), kA);
    EXPECT_EQ(unilib::parseFingerprint("72:85:86:81:c3:a2:bd:97:2f:fc:95:a5:1b:56:bc:70:cf:74:50:5a:1b:5d:01:d3:bb:c8:69:dd:f6:58:1b:32"), kA);
    std::string dashed = kA;
    dashed[2] = '-';
    for (const std::string& bad : {std::string(), kA.substr(1), kA + ":", dashed, std::string(64, 'g')}) {
        EXPECT_FALSE(unilib::parseFingerprint(bad)) << bad;
    }
    // SHA-256 of "abc", the digest's published test value.
    EXPECT_EQ(unilib::certificateFingerprint("abc"),
              "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:00:15:AD");
    EXPECT_EQ(unilib::pinKey("Printer.Example", 631), "printer.example:631");
    EXPECT_EQ(unilib::pinKey("FD00::1", 8631), "[fd00::1]:8631");
}

TEST(CertificatePins, FirstUsePinsThenMatchesThenRefusesAChangeUntilTrusted) {
    std::string folder = (fs::temp_directory_path() / "pins-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/new/inkharbor/printer-certificates";
    const unilib::CertificatePins pins(path);
    std::string pinned;
    std::string reason;
    EXPECT_EQ(pins.check("localhost:631", kA, pinned, reason), unilib::PinCheck::Recorded);
    EXPECT_EQ(pins.check("localhost:631", kA, pinned, reason), unilib::PinCheck::Matches);
    EXPECT_EQ(pins.check("localhost:631", kB, pinned, reason), unilib::PinCheck::Changed);
    EXPECT_EQ(pinned, kA);
    EXPECT_EQ(pins.check("localhost:632", kB, pinned, reason), unilib::PinCheck::Recorded);
    EXPECT_TRUE(pins.trust("localhost:631", kB, reason));
    EXPECT_EQ(pins.check("localhost:631", kB, pinned, reason), unilib::PinCheck::Matches);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A damaged file trusts nothing and is left for the user to mend.
    std::ofstream(path, std::ios::app) << "garbage\n";
    const std::string damaged = readWholeFile(path);
    EXPECT_EQ(pins.check("localhost:631", kB, pinned, reason), unilib::PinCheck::Failed);
    EXPECT_NE(reason.find("is damaged at line 5"), std::string::npos) << reason;
    EXPECT_EQ(pins.check("other:1", kB, pinned, reason), unilib::PinCheck::Failed);
    EXPECT_EQ(readWholeFile(path), damaged);
    fs::remove_all(folder);
}

}  // namespace
