#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart_reader.h"
#include "lcms_session.h"
#include "relative_lab.h"
#include "temp_folder.h"

using namespace profilereport;

namespace {

std::string sourceFile(const std::string& relative) {
    return std::string(std::getenv("INKHARBOR_SOURCE_DIR")) + "/" + relative;
}

bool read(const std::string& path, Chart& chart, std::string& error) {
    LcmsSession session;
    return readChart(session, path, chart, error);
}

// Perfect reflector under D50 with the 2-degree observer: X and Z of the
// illuminant's white point as the CIE tables give it (Y normalised to 1).
constexpr double kWhiteX = 0.96412;
constexpr double kWhiteZ = 0.82516;

}  // namespace

TEST(ChartReader, ReadsThePressAndRgbCharts) {
    Chart chart;
    std::string error;
    ASSERT_TRUE(read("/usr/share/color/icc/FOGRA39L.ti3", chart, error)) << error;
    EXPECT_EQ(chart.space, DeviceSpace::Cmyk);
    EXPECT_EQ(chart.title, "FOGRA39L");
    EXPECT_EQ(chart.created, "December 2006");
    // The descriptive lines, in the report's order, as the file gives them.
    std::vector<std::string> keywords;
    for (const ChartLine& line : chart.description) {
        keywords.push_back(line.keyword);
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{"DESCRIPTOR", "ORIGINATOR", "CREATED",
                                                  "INSTRUMENTATION", "PRINT_CONDITIONS"}));
    EXPECT_EQ(chart.description[3].text.rfind("D50, 2 degree, geometry 45/0", 0), 0u);
    ASSERT_EQ(chart.patches.size(), 1617u);
    // Line 2 of the data: 2 0 10 0 0 77.89 77.75 68.26
    EXPECT_EQ(chart.patches[1].id, "2");
    EXPECT_DOUBLE_EQ(chart.patches[1].device[1], 0.10);
    EXPECT_DOUBLE_EQ(chart.patches[1].xyz[0], 77.89);
    EXPECT_DOUBLE_EQ(chart.patches[1].xyz[2], 68.26);

    ASSERT_TRUE(read(sourceFile("gamutforge/job/tests/data/rgb_chart.ti3"), chart, error)) << error;
    EXPECT_EQ(chart.space, DeviceSpace::Rgb);
    ASSERT_EQ(chart.patches.size(), 729u);
    // 2 255.00 229.50 255.00 77.89 77.75 68.26
    EXPECT_DOUBLE_EQ(chart.patches[1].device[1], 0.9);
    EXPECT_DOUBLE_EQ(chart.patches[1].device[0], 1.0);
}

TEST(ChartReader, IntegratesSpectraUnderD50) {
    Chart chart;
    std::string error;
    // Columns nm400 ... nm700 in percent; patch 1 is a flat 90 %, patch 4 a flat 92 %.
    ASSERT_TRUE(read(sourceFile("gamutforge/measurement/tests/data/spectral_nm.ti3"), chart, error))
        << error;
    EXPECT_EQ(chart.spectralBands, 31);
    ASSERT_EQ(chart.patches.size(), 4u);
    EXPECT_EQ(chart.patches[0].name, "paper");
    EXPECT_NEAR(chart.patches[0].xyz[0], 90.0 * kWhiteX, 1e-3);
    EXPECT_NEAR(chart.patches[0].xyz[1], 90.0, 1e-9);
    EXPECT_NEAR(chart.patches[0].xyz[2], 90.0 * kWhiteZ, 1e-3);
    EXPECT_NEAR(chart.patches[3].xyz[1], 92.0, 1e-9);

    // Tab-separated CGATS.17 with SAMPLE_NAME and SPECTRAL_NM columns in 0..1.
    ASSERT_TRUE(
        read(sourceFile("gamutforge/measurement/tests/data/spectral_cgats.txt"), chart, error))
        << error;
    EXPECT_EQ(chart.space, DeviceSpace::Rgb);
    EXPECT_EQ(chart.spectralBands, 36);
    ASSERT_EQ(chart.patches.size(), 3u);
    EXPECT_EQ(chart.patches[2].name, "A3");
    // Reflectance rising with wavelength: more red than blue, Y within the values.
    EXPECT_GT(chart.patches[0].xyz[0] / kWhiteX, chart.patches[0].xyz[2] / kWhiteZ);
    EXPECT_GT(chart.patches[0].xyz[1], 0.10);
    EXPECT_LT(chart.patches[0].xyz[1], 0.45);
}

// A CMYK chart of a paper patch and one more.
static std::string cmykChart(const std::string& paper, const std::string& second) {
    return "CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\n"
           "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 " +
           paper + " 90 92 80\n2 " + second + " 40 20 5\nEND_DATA\n";
}

// What lcms2's reader cannot take as it stands, and what a report refuses.
TEST(ChartReader, PreparesOrRefusesWhatLcmsCannotRead) {
    TempFolder folder("chart");
    const std::string head =
        "CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME RGB_R RGB_G RGB_B "
        "XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n";
    const struct {
        const char* name;
        std::string text;
        const char* error;  // nullptr: read
    } cases[] = {
        {"no-field-count.ti3",
         head + "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 \"paper\" 255 255 255 90 92 80\n"
                "2 \"red\" 255 0 0 40 20 5\nEND_DATA\n",
         nullptr},
        {"short-line.ti3",
         head + "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 \"paper\" 255 255 255 90 92 80\n"
                "2 \"red\" 255 0 40 20 5\nEND_DATA\n",
         "line 8 holds 7 values where the format names 8 fields"},
        {"count.ti3",
         head + "NUMBER_OF_SETS 3\nBEGIN_DATA\n1 \"paper\" 255 255 255 90 92 80\n"
                "2 \"red\" 255 0 0 40 20 5\nEND_DATA\n",
         "NUMBER_OF_SETS was 3, found 2"},
        {"no-colour.ti3",
         "CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
         "BEGIN_DATA\n1 255 255 255\nEND_DATA\n",
         "has neither XYZ nor spectral columns"},
        {"xclr.ti3",
         "CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID XCLR_1 XCLR_2 XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 0 0 90 92 80\nEND_DATA\n",
         "has no CMYK_C..CMYK_K or RGB_R..RGB_B device columns"},
        {"no-format.ti3", "CTI3\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 2 3\nEND_DATA\n",
         "no BEGIN_DATA_FORMAT"},
        // Device values outside their scale, named by column, value and patch.
        {"rgb-over.ti3",
         head + "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 \"paper\" 255 255 255 90 92 80\n"
                "2 \"red\" 255 0 300 40 20 5\nEND_DATA\n",
         "has RGB_B 300 in patch 2: RGB device values must lie within 0 to 255"},
        {"cmyk-255.ti3", cmykChart("0 0 0 0", "255 0 0 0"),
         "has CMYK_C 255 in patch 2: CMYK device values must lie within 0 to 100 (percent; "
         "this chart may be on a 0 to 255 scale)"},
        {"cmyk-negative.ti3", cmykChart("0 0 0 0", "0 0 -5 0"),
         "has CMYK_Y -5 in patch 2: CMYK device values must lie within 0 to 100"},
        // Fractions: read as percent every patch would be nearly paper.
        {"cmyk-fractions.ti3", cmykChart("0 0 0 0", "0 0.5 1 0"),
         "has no device value above 1 (the largest is CMYK_Y 1 in patch 2): its values look "
         "scaled to 0 to 1, but CMYK charts give them as 0 to 100"},
        {"rgb-fractions.ti3",
         head + "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 \"paper\" 1 1 1 90 92 80\n"
                "2 \"red\" 1 0 0.2 40 20 5\nEND_DATA\n",
         "its values look scaled to 0 to 1, but RGB charts give them as 0 to 255"},
        // lcms2 reads the count as an int for its own check, and as a double for
        // whoever asks: a count beyond both must not become a row count.
        {"huge-count.ti3",
         head + "NUMBER_OF_SETS " + std::string(72, '2') +
             "\nBEGIN_DATA\n1 \"paper\" 255 255 255 90 92 80\n2 \"red\" 255 0 0 40 20 5\n"
             "END_DATA\n",
         "NUMBER_OF_SETS"},
    };
    for (const auto& c : cases) {
        folder.write(c.name, c.text);
        Chart chart;
        std::string error;
        const bool ok = read(folder.path(c.name), chart, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(ok) << c.name << ": " << error;
            ASSERT_EQ(chart.patches.size(), 2u);
            EXPECT_EQ(chart.patches[1].name, "red");
            EXPECT_DOUBLE_EQ(chart.patches[1].xyz[2], 5.0);
        } else {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
    Chart missing;
    std::string error;
    EXPECT_FALSE(read(folder.path("absent.ti3"), missing, error));
    EXPECT_NE(error.find("cannot read the measurement file"), std::string::npos);
}

TEST(RelativeColours, PaperBecomesWhiteAndNeedsAPaperPatch) {
    Chart chart;
    chart.space = DeviceSpace::Cmyk;
    chart.patches = {{"1", "", {0, 0, 0, 0}, {84.0, 87.0, 74.0}},
                     {"2", "", {0, 0, 0, 0}, {86.0, 89.0, 76.0}},
                     {"3", "", {1, 0, 0, 0}, {17.0, 22.0, 52.0}}};
    RelativeColours colours;
    std::string error;
    ASSERT_TRUE(relativeColours(chart, colours, error)) << error;
    EXPECT_EQ(colours.paperPatches, 2);
    EXPECT_DOUBLE_EQ(colours.paperXyz.Y, 88.0);
    // The mean paper is L* 100 exactly; each paper patch lies either side.
    EXPECT_NEAR(colours.lab[0].L + colours.lab[1].L, 200.0, 0.01);
    // Cyan: Y relative 22/88 = 0.25, L* = 116 * 0.25^(1/3) - 16.
    EXPECT_NEAR(colours.lab[2].L, 116.0 * std::cbrt(0.25) - 16.0, 1e-9);

    chart.patches.erase(chart.patches.begin(), chart.patches.begin() + 2);
    EXPECT_FALSE(relativeColours(chart, colours, error));
    EXPECT_NE(error.find("no paper patch (CMYK 0, 0, 0, 0)"), std::string::npos);
}
