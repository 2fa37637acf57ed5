#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "parse_data_line.h"
#include "parse_field_line.h"
#include "test_support.h"

namespace gamutforge {

namespace {

const char* kCmykXyz = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z";

TEST(ClassifyField, KindAndScaleByKey) {
    struct Case {
        const char* key;
        FieldKind kind;
        double scale;
    };
    const Case cases[] = {
        {"sampleid", FieldKind::Integer, 1},   {"id", FieldKind::Integer, 1},
        {"samplename", FieldKind::Text, 1},    {"name", FieldKind::Text, 1},
        {"cmykk", FieldKind::Real, 100},       {"rgbg", FieldKind::Real, 255},
        {"xyzz", FieldKind::Real, 1},          {"labl", FieldKind::Real, 1},
        {"spectralnm380", FieldKind::Real, 1}, {"nm99x", FieldKind::Real, 1},
        {"xclr3", FieldKind::Real, 100},       {"densityc", FieldKind::Text, 1},
        {"sampleidx", FieldKind::Text, 1},
    };
    for (const Case& c : cases) {
        const FieldClass got = classifyField(c.key);
        EXPECT_EQ(got.kind, c.kind) << c.key;
        EXPECT_EQ(got.scale, c.scale) << c.key;
    }
}

TEST(ParseFieldLine, NamesBecomeKeysAndDeviceSpace) {
    struct Case {
        const char* line;
        const char* space;
        int32_t deviceCount;
        MeasurementKind kind;
    };
    const Case cases[] = {
        {kCmykXyz, "CMYK", 4, MeasurementKind::Xyz},
        {"CMYK_K cmyk_y CmYk_M CMYK_C", "CMYK", 4, MeasurementKind::None},
        {"RGB_R RGB_G RGB_B XYZ_X XYZ_Y", "RGB", 3, MeasurementKind::None},
        {"CMYK_C CMYK_M CMYK_Y XYZ_X XYZ_Y XYZ_Z", "", 3, MeasurementKind::Xyz},
        {"XCLR_1 XCLR_2 XYZ_X XYZ_Y XYZ_Z nm400 nm410", "XCLR", 2, MeasurementKind::Xyz},
        {"RGB_R RGB_G RGB_B CMYK_K", "", 4, MeasurementKind::None},
        {"CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z nm400 nm410 nm420", "CMYK", 4,
         MeasurementKind::Spectral},
        {"SAMPLE_ID nm400 nm410 nm1420", "", 0, MeasurementKind::Spectral},
        {"SAMPLE_ID nm400 nm410 nm99x", "", 0, MeasurementKind::None},
    };
    for (const Case& c : cases) {
        const FieldTable table = parseFieldLine(c.line);
        EXPECT_STREQ(table.deviceSpace, c.space) << c.line;
        EXPECT_EQ(table.deviceFieldCount, c.deviceCount) << c.line;
        EXPECT_EQ(table.kind, c.kind) << c.line;
    }

    const FieldTable table = parseFieldLine("Sample_ID\tCMYK_C  xyz_X");
    ASSERT_EQ(table.fieldCount(), 3);
    EXPECT_STREQ(table.fields[0].name, "Sample_ID");
    EXPECT_STREQ(table.fields[0].key, "sampleid");
    EXPECT_STREQ(table.fields[2].key, "xyzx");
    EXPECT_EQ(table.joinedNames, "Sample_ID\tCMYK_C\txyz_X");
    EXPECT_EQ(parseFieldLine("  \t ").fieldCount(), 0);
}

TEST(ParseFieldLine, SpectralColumnsInWavelengthOrder) {
    // Listed out of order, with 410 nm twice: the later 410 column is used.
    const FieldTable table = parseFieldLine("nm420 SPECTRAL_NM400 ID nm410 spectral_nm410");
    ASSERT_EQ(table.kind, MeasurementKind::Spectral);
    EXPECT_EQ(table.wavelengths, (std::vector<double>{400, 410, 420}));
    EXPECT_EQ(table.spectralFields, (std::vector<int32_t>{1, 4, 0}));
}

TEST(ParseDataLine, DeviceAndColorimetryByKey) {
    MeasurementSample sample;
    sample.format = std::make_shared<const FieldTable>(
        parseFieldLine("SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z XYZ_Y "
                       "LAB_L"));
    ASSERT_TRUE(parseDataLine(sample, "7 A7 100 50 0 25 40.5 41.25 30 44 71.5 extra words"));
    EXPECT_EQ(sample.id, 7);
    EXPECT_STREQ(sample.name, "A7");
    EXPECT_EQ(sample.device[0], 1.0);
    EXPECT_EQ(sample.device[1], 0.5);
    EXPECT_EQ(sample.device[2], 0.0);
    EXPECT_EQ(sample.device[3], 0.25);
    // XYZ as written; the second XYZ_Y column wins.
    EXPECT_EQ(sample.X, 40.5);
    EXPECT_EQ(sample.Y, 44.0);
    EXPECT_EQ(sample.Z, 30.0);
    EXPECT_EQ(sample.cells.real(10), 71.5);

    // Too few values: refused, the sample keeps what it had.
    EXPECT_FALSE(parseDataLine(sample, "8 A8 0 0 0 0 1 2 3 4"));
    EXPECT_EQ(sample.id, 7);
    EXPECT_EQ(sample.device[0], 1.0);
}

TEST(ParseDataLine, RgbAndExtraColours) {
    MeasurementSample rgb;
    rgb.format = std::make_shared<const FieldTable>(parseFieldLine("RGB_R RGB_G RGB_B"));
    ASSERT_TRUE(parseDataLine(rgb, "255 255 51"));
    EXPECT_EQ(rgb.device[0], 1.0);
    EXPECT_EQ(rgb.device[1], 1.0);
    EXPECT_DOUBLE_EQ(rgb.device[2], 0.2);

    MeasurementSample xclr;
    xclr.format = std::make_shared<const FieldTable>(parseFieldLine("ID XCLR_A LAB_L XCLR_B"));
    ASSERT_TRUE(parseDataLine(xclr, "1 20 50 80"));
    EXPECT_DOUBLE_EQ(xclr.device[0], 0.2);
    EXPECT_DOUBLE_EQ(xclr.device[1], 0.8);
}

TEST(ReadMeasurement, DataLinesFillSamplesInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* numberOfSets;
        bool loaded;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"exact", {"1 0 0 0 0 1 2 3", "2 0 0 0 0 1 2 3", "3 0 0 0 0 1 2 3"}, "3", true, {1, 2, 3}},
        // END_DATA - BEGIN_DATA is still 3: accepted with the samples there are.
        {"one short", {"1 0 0 0 0 1 2 3", "2 0 0 0 0 1 2 3"}, "3", true, {1, 2}},
        {"more lines",
         {"1 0 0 0 0 1 2 3", "2 0 0 0 0 1 2 3", "3 0 0 0 0 1 2 3"},
         "2",
         true,
         {1, 2}},
        {"short line skipped",
         {"1 0 0 0 0 1 2 3", "2 0 0 0 0 1 2", "3 0 0 0 0 1 2 3", "4 0 0 0 0 1 2 3"},
         "3",
         true,
         {1, 3, 4}},
        {"two short", {"1 0 0 0 0 1 2 3"}, "3", false, {}},
        {"quoted count", {"1 0 0 0 0 1 2 3"}, "\"1\"", false, {}},
        {"negative count", {"1 0 0 0 0 1 2 3"}, "-1", false, {}},
        {"no count", {"1 0 0 0 0 1 2 3"}, "", false, {}},
    };
    for (const Case& c : cases) {
        const auto set = readText(cgatsText(kCmykXyz, c.rows, c.numberOfSets));
        ASSERT_TRUE(set) << c.name;
        EXPECT_EQ(set->loaded, c.loaded) << c.name;
        if (!c.loaded) {
            continue;
        }
        std::vector<int32_t> ids;
        for (const MeasurementSample& s : set->samples) {
            ids.push_back(s.id);
        }
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

TEST(ReadMeasurement, BlankLinesAndBarsChangeLineIndices) {
    // A blank line between the format keywords is no line: the names follow.
    auto set = readText(
        "BEGIN_DATA_FORMAT\n\n\nID XYZ_X\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
        "BEGIN_DATA\n5 1\nEND_DATA\n");
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->fieldTable().fieldCount(), 2);

    // '|' starts a new line: "ID|XYZ_X" is one name per line, only "ID" taken.
    set = readText(
        "BEGIN_DATA_FORMAT\nID|XYZ_X\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\n"
        "BEGIN_DATA\n5|6\nEND_DATA\n");
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->fieldTable().fieldCount(), 1);
    ASSERT_EQ(set->sampleCount(), 2);
    EXPECT_EQ(set->samples[1].id, 6);

    // Format keywords without a line between them.
    EXPECT_FALSE(readText("BEGIN_DATA_FORMAT\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
                          "BEGIN_DATA\n5\nEND_DATA\n")
                     ->loaded);
}

TEST(ReadMeasurement, HeaderKeywords) {
    const std::string header =
        "LGOROWLENGTH 21\nINKLIMITVALUE 300\nDEFINE_NSPAN1 4\nDEFINE_SPAN_1 0 25 50 75 100\n"
        "DEFINE_NSPAN3 1\nDEFINE_SPAN_3 0 100\nDEFINE_NSPANX 2\nDEFINE_SPAN_X 0 33.3 100\n";
    auto set = readText(cgatsText(kCmykXyz, {"1 0 0 0 0 1 2 3"}, "1", header));
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->rowLength, 21);
    EXPECT_EQ(set->inkLimitValue, 3.0);
    EXPECT_EQ(set->spans.count1, 4);
    EXPECT_EQ(set->spans.count3, 1);
    EXPECT_EQ(set->spans.countX, 2);
    const std::vector<uint16_t> span1(set->spans.span1.begin(), set->spans.span1.begin() + 5);
    EXPECT_EQ(span1, (std::vector<uint16_t>{0, 16384, 32768, 49151, 65535}));
    EXPECT_EQ(set->spans.spanX[1], 21823);  // floor(33.3 × 655.35 + 0.5)

    // One span short of values: no counts at all; ink limit 100 % means none.
    set = readText(cgatsText(kCmykXyz, {"1 0 0 0 0 1 2 3"}, "1",
                             "INKLIMITVALUE 100\nDEFINE_NSPAN1 4\nDEFINE_SPAN_1 0 25 50 75 100\n"
                             "DEFINE_NSPAN3 1\nDEFINE_SPAN_3 0 100\nDEFINE_NSPANX 2\n"
                             "DEFINE_SPAN_X 0 100\n"));
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->inkLimitValue, 0.0);
    EXPECT_EQ(set->spans.count1, -1);
    EXPECT_EQ(set->spans.count3, -1);
    EXPECT_EQ(set->spans.countX, -1);
    EXPECT_EQ(set->rowLength, 0);
}

TEST(ReadMeasurementFile, SpectralColumnsNamedNm) {
    const auto set = readMeasurementFile(fixturePath("spectral_nm.ti3").c_str());
    ASSERT_TRUE(set && set->loaded);
    ASSERT_TRUE(set->spectral);
    EXPECT_STREQ(set->fieldTable().deviceSpace, "CMYK");
    ASSERT_EQ(set->sampleCount(), 4);
    const std::vector<double>& ramp = set->samples[1].spectrum;
    ASSERT_EQ(ramp.size(), 71u);
    // 400 … 700 nm measured: held flat below and above.
    for (int i = 0; i <= 4; ++i) {
        EXPECT_DOUBLE_EQ(ramp[static_cast<std::size_t>(i)], 40.0) << i;
    }
    EXPECT_DOUBLE_EQ(ramp[5], 40.5);   // 405 nm
    EXPECT_DOUBLE_EQ(ramp[33], 54.5);  // 545 nm
    EXPECT_DOUBLE_EQ(ramp[64], 70.0);  // 700 nm
    EXPECT_DOUBLE_EQ(ramp[70], 70.0);  // 730 nm
    const std::vector<double>& zigzag = set->samples[2].spectrum;
    EXPECT_DOUBLE_EQ(zigzag[4], 10.0);  // 400 nm
    EXPECT_DOUBLE_EQ(zigzag[5], 20.0);  // mean of 400 and 410 nm
    EXPECT_DOUBLE_EQ(zigzag[6], 30.0);  // 410 nm
    EXPECT_STREQ(set->samples[2].name, "\"zigzag\"");
}

TEST(ReadMeasurementFile, SpectralColumnsNamedSpectralNmWithCrLf) {
    const auto set = readMeasurementFile(fixturePath("spectral_cgats.txt").c_str());
    ASSERT_TRUE(set && set->loaded);
    ASSERT_TRUE(set->spectral);
    EXPECT_STREQ(set->fieldTable().deviceSpace, "RGB");
    EXPECT_EQ(set->fieldTable().spectralCount(), 36);
    EXPECT_EQ(set->rowLength, 3);
    EXPECT_DOUBLE_EQ(set->inkLimitValue, 2.8);
    ASSERT_EQ(set->sampleCount(), 3);
    // Sample s holds s/10 + (wavelength - 380)/1000 at every 10 nm.
    for (int32_t s = 0; s < 3; ++s) {
        const MeasurementSample& sample = set->samples[static_cast<std::size_t>(s)];
        EXPECT_EQ(sample.id, s + 1);
        for (int32_t i = 0; i < 71; ++i) {
            EXPECT_NEAR(sample.spectrum[static_cast<std::size_t>(i)], (s + 1) / 10.0 + i * 0.005,
                        1e-12)
                << s << " " << i;
        }
    }
    EXPECT_EQ(set->samples[1].device[0], 0.0);
    EXPECT_DOUBLE_EQ(set->samples[2].device[2], 128.0 / 255.0);
}

TEST(ReadMeasurementFile, MissingOrTinyFileGivesNone) {
    EXPECT_FALSE(readMeasurementFile(fixturePath("no_such_file.ti3").c_str()));
    const std::string path =
        testing::TempDir() + "one_byte-" + std::to_string(static_cast<long>(getpid())) + ".ti3";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputc('C', f);
    std::fclose(f);
    EXPECT_FALSE(readMeasurementFile(path.c_str()));
    std::remove(path.c_str());
}

}  // namespace

}  // namespace gamutforge
