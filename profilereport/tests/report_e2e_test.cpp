#include <gtest/gtest.h>

#include <cairo.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "headless_browser.h"
#include "independent_oracle.h"
#include "report_page_reader.h"

namespace {

std::string twoDecimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Every statistic of both rows as the page shows it and as computed here.
void expectStatistics(const ReportPageReader& page, const ExpectedAccuracy& expected) {
    const struct {
        const char* row;
        const ExpectedStats* stats;
    } rows[] = {{"prediction", &expected.predicted}, {"roundtrip", &expected.roundTrip}};
    for (const auto& r : rows) {
        const std::string k(r.row);
        const std::pair<std::string, double> values[] = {{k + "-mean", r.stats->mean},
                                                         {k + "-median", r.stats->median},
                                                         {k + "-p95", r.stats->p95},
                                                         {k + "-max", r.stats->max}};
        for (const auto& [key, value] : values) {
            EXPECT_NEAR(page.value(key), value, 1e-6) << key;
            EXPECT_EQ(page.shown(key), twoDecimals(page.value(key))) << key;
        }
    }
    // The worst patch heads its table.
    EXPECT_NEAR(page.value("worst-1"), expected.predicted.max, 1e-6);
}

// The text of the first table row that starts with `start`, after it.
std::string rowText(const std::vector<std::string>& rows, const std::string& start) {
    for (const std::string& r : rows) {
        if (r.rfind(start, 0) == 0) {
            return r.substr(start.size());
        }
    }
    return "(no row " + start + ")";
}

struct Region {
    double inkFraction = 0.0;  // share of pixels clearly not white
    int colours = 0;           // distinct colours at 4 bits a channel
};

Region examine(cairo_surface_t* shot, const FigureBox& box) {
    const int stride = cairo_image_surface_get_stride(shot);
    const unsigned char* data = cairo_image_surface_get_data(shot);
    std::set<uint32_t> colours;
    long ink = 0;
    long all = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(data + static_cast<long>(y) * stride);
        for (int x = box.x; x < box.x + box.width; ++x) {
            const uint32_t p = line[x];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ink += (765 - r - g - b) > 60 ? 1 : 0;
            colours.insert(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
            ++all;
        }
    }
    return {all == 0 ? 0.0 : static_cast<double>(ink) / static_cast<double>(all),
            static_cast<int>(colours.size())};
}

}  // namespace

// One profile made by gamutforge from the FOGRA39L press chart with its
// default settings, a smaller one from the same chart with a 220 % ink
// limit, and the reports on them.
class FograReport : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder("fogra");
        folder_->write("ink220.txt", "VERSION=400\nINKLIMIT=220\n");
        folder_->write("small.txt",
                       "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=17\nKEEP_K_LEVELS=1\n");
        ASSERT_TRUE(runGamutforge(*folder_, 123, kIccFolder, "FOGRA39L.ti3", "fogra.icc"));
        ASSERT_TRUE(runGamutforge(*folder_, 123, kIccFolder, "FOGRA39L.ti3", "ink220.icc",
                                  "CMYK_PARAM=" + folder_->path("ink220.txt") +
                                      "\nPROFILE_PARAM=" + folder_->path("small.txt") + "\n"));
        const ProcessResult self =
            runReport(*folder_, {profile(), "--measurements", kIccFolder + "FOGRA39L.ti3",
                                 "--reference", profile(), "-o", folder_->path("self.html")});
        ASSERT_EQ(self.exitCode, 0) << self.err;
        EXPECT_EQ(self.out, "report: " + folder_->path("self.html") + "\n");
        const ProcessResult smaller =
            runReport(*folder_, {folder_->path("ink220.icc"), "--reference", profile(), "-o",
                                 folder_->path("ink220.html")});
        ASSERT_EQ(smaller.exitCode, 0) << smaller.err;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string profile() { return folder_->path("fogra.icc"); }
    static std::string page(const char* name) { return readWholeFile(folder_->path(name)); }

    static TempFolder* folder_;
};

TempFolder* FograReport::folder_ = nullptr;

TEST_F(FograReport, StatisticsEqualAnIndependentComputation) {
    const ReportPageReader page(FograReport::page("self.html"));
    ASSERT_TRUE(page.wellFormed()) << page.parseError();
    const ExpectedAccuracy expected =
        expectedAccuracy(profile(), kIccFolder + "FOGRA39L.ti3", false);
    ASSERT_EQ(expected.predicted.count, 1617u);
    expectStatistics(page, expected);
    std::printf(
        "FOGRA39L: prediction mean %.3f p95 %.3f max %.3f; round trip mean %.3f p95 %.3f "
        "max %.3f\n",
        expected.predicted.mean, expected.predicted.p95, expected.predicted.max,
        expected.roundTrip.mean, expected.roundTrip.p95, expected.roundTrip.max);
}

TEST_F(FograReport, NeutralAxisInksEqualB2A1ThroughLcms) {
    const ReportPageReader page(FograReport::page("self.html"));
    const std::vector<std::array<double, 4>> inks = expectedNeutralInks(profile());
    const char* const names[] = {"C", "M", "Y", "K"};
    for (int l = 0; l <= 100; l += 10) {
        double total = 0.0;
        for (int k = 0; k < 4; ++k) {
            const std::string key = "b2a1-L" + std::to_string(l) + "-" + names[k];
            EXPECT_NEAR(page.value(key), inks[l][k], 1e-6) << key;
            total += inks[l][k];
        }
        EXPECT_NEAR(page.value("b2a1-L" + std::to_string(l) + "-total"), total, 1e-6);
    }
    // Paper white takes no ink; the darkest grey takes more than 250 %.
    EXPECT_NEAR(page.value("b2a1-L100-total"), 0.0, 0.01);
    EXPECT_GT(page.value("b2a1-L0-total"), 250.0);
    // No table node asks for more than the ink limit the profile records.
    const std::string opz1 = rawTextTag(profile(), "opz1");
    const std::size_t at = opz1.find("INKLIMIT=");
    ASSERT_NE(at, std::string::npos);
    const double limit = std::atof(opz1.c_str() + at + 9);
    for (const char* table : {"B2A0", "B2A1", "B2A2"}) {
        const double most = page.value(std::string(table) + "-max-total");
        EXPECT_GE(most, page.value("b2a1-L0-total") - 1.0) << table;
        EXPECT_LE(most, limit) << table;
    }
}

TEST_F(FograReport, GamutVolumeAgainstItselfIsEqualAndASmallerGamutIsSmaller) {
    const ReportPageReader self(FograReport::page("self.html"));
    const ReportPageReader smaller(FograReport::page("ink220.html"));
    const double volume = self.value("volume-profile");
    EXPECT_EQ(volume, self.value("volume-reference"));
    EXPECT_EQ(self.shown("volume-profile"), self.shown("volume-reference"));
    // A press on coated paper: some hundred thousand cubic ΔE.
    EXPECT_GT(volume, 250000.0);
    EXPECT_LT(volume, 800000.0);
    // The 220 % profile against the full one, drawn from the same report run.
    EXPECT_EQ(smaller.value("volume-reference"), volume);
    EXPECT_LT(smaller.value("volume-profile"), 0.95 * volume);
    EXPECT_GT(smaller.value("volume-profile"), 0.5 * volume);
    std::printf("gamut volume: FOGRA39L %.0f, 220 %% ink %.0f\n", volume,
                smaller.value("volume-profile"));
}

TEST_F(FograReport, SummaryTellsTheMakingParametersInWords) {
    const ReportPageReader page(FograReport::page("self.html"));
    const std::vector<std::string> rows = page.select("//*[local-name()='tr']");
    const auto rowWith = [&](const std::string& start) { return rowText(rows, start); };
    const std::string opz1 = rawTextTag(profile(), "opz1");
    const auto key = [&](const char* name) {
        return std::atoi(opz1.c_str() + opz1.find(name) + std::string(name).size());
    };
    EXPECT_EQ(rowWith("Total ink limit").substr(0, 6), std::to_string(key("INKLIMIT=")) + " % ");
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", key("KGCR=") / 10.0);
    EXPECT_EQ(rowWith("Grey component replacement (GCR)").rfind(text, 0), 0u);
    std::snprintf(text, sizeof text, "%.1f %% black", key("MAXK=") / 10.0);
    EXPECT_EQ(rowWith("Maximum black").rfind(text, 0), 0u);
    std::snprintf(text, sizeof text, "%.1f %%", key("LENK=") / 10.0);
    EXPECT_EQ(rowWith("Black width").rfind(text, 0), 0u);
    EXPECT_EQ(rowWith("A2B1 table (device \u2192 colour)"),
              "17 \u00d7 17 \u00d7 17 \u00d7 17 nodes");
    EXPECT_EQ(rowWith("B2A1 table (colour \u2192 device)"), "33 \u00d7 33 \u00d7 33 nodes");
    EXPECT_EQ(rowWith("Printer"), "CMYK printer");
    EXPECT_EQ(rowWith("ICC version"), "4.3");
    // FOGRA39L's paper: L* 95, a* 0, b* -2.
    EXPECT_EQ(rowWith("Media white (paper), absolute"), "L* 95.0\u2003a* 0.0\u2003b* -2.0");
    EXPECT_EQ(rowWith("Black levels of a measured chart").rfind("only levels", 0), 0u);
    const ReportPageReader keeping(FograReport::page("ink220.html"));
    EXPECT_EQ(rowText(keeping.select("//*[local-name()='tr']"), "Black levels of a measured chart"),
              "every level the chart measured");
    // The raw tag text itself is not shown.
    for (const std::string& r : rows) {
        EXPECT_EQ(r.find("KGCR="), std::string::npos) << r;
    }
}

TEST_F(FograReport, PageIsWellFormedAndSelfContained) {
    const ReportPageReader page(FograReport::page("self.html"));
    ASSERT_TRUE(page.wellFormed()) << page.parseError();
    EXPECT_TRUE(page.select("//*[local-name()='script']").empty());
    EXPECT_TRUE(page.select("//*[local-name()='link']").empty());
    for (const std::string& href : page.select("//@href")) {
        EXPECT_EQ(href[0], '#') << href;
    }
    const std::vector<std::string> sources = page.select("//@src");
    EXPECT_EQ(sources.size(), 4u);
    for (const std::string& src : sources) {
        EXPECT_EQ(src.rfind("data:image/svg+xml;base64,", 0), 0u) << src.substr(0, 60);
    }
    const std::vector<std::string> policy =
        page.select("//*[local-name()='meta'][@http-equiv='Content-Security-Policy']/@content");
    ASSERT_EQ(policy.size(), 1u);
    EXPECT_EQ(policy[0].rfind("default-src 'none';", 0), 0u);
}

TEST_F(FograReport, RendersInChromiumWithEveryFigureDrawn) {
    TempFolder scratch("fogra-browser");
    PageLayout layout;
    std::string error;
    ASSERT_TRUE(
        measureFigures(folder_->path("self.html"), 1280, scratch.dir().string(), layout, error))
        << error;
    std::vector<std::string> ids;
    for (const FigureBox& box : layout.figures) {
        ids.push_back(box.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"figure-histogram", "figure-gamut-top",
                                             "figure-gamut-slices", "figure-separation"}));
    ASSERT_GT(layout.pageHeight, 1000);
    const std::string png = scratch.path("report.png");
    ASSERT_TRUE(takeScreenshot(folder_->path("self.html"), 1280, layout.pageHeight, png,
                               scratch.dir().string(), error))
        << error;
    cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(shot), 1280);
    EXPECT_EQ(cairo_image_surface_get_height(shot), layout.pageHeight);
    for (const FigureBox& box : layout.figures) {
        EXPECT_TRUE(box.decoded) << box.id;
        ASSERT_GT(box.width, 300) << box.id;
        ASSERT_GT(box.height, 200) << box.id;
        ASSERT_LE(box.x + box.width, cairo_image_surface_get_width(shot)) << box.id;
        ASSERT_LE(box.y + box.height, cairo_image_surface_get_height(shot)) << box.id;
        const Region region = examine(shot, box);
        EXPECT_GT(region.inkFraction, 0.03) << box.id;
        EXPECT_GE(region.colours, 8) << box.id;
    }
    // The page's own white margin beside the figures holds nothing.
    const Region margin = examine(shot, {"margin", 0, 0, 60, layout.pageHeight, true});
    EXPECT_EQ(margin.inkFraction, 0.0);
    cairo_surface_destroy(shot);
}

// An RGB printer: the final profile of stage 123 (an 'RGB ' profile) and the
// stage-1 profile (written as CMYK on inverted axes, with an 'xspc' tag).
class RgbReport : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder("rgb");
        const std::string charts = sourcePath("gamutforge/job/tests/data/");
        ASSERT_TRUE(runGamutforge(*folder_, 123, charts, "rgb_chart.ti3", "rgb.icc"));
        ASSERT_TRUE(runGamutforge(*folder_, 1, charts, "rgb_chart.ti3", "stage1.icc"));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static TempFolder* folder_;
};

TempFolder* RgbReport::folder_ = nullptr;

TEST_F(RgbReport, StatisticsEqualAnIndependentComputationOnBothKindsOfProfile) {
    const std::string chart = sourcePath("gamutforge/job/tests/data/rgb_chart.ti3");
    const struct {
        std::string profile;
        bool inkAxes;
        const char* printer;
    } cases[] = {
        {folder_->path("rgb.icc"), false, "RGB printer (device values R, G, B)"},
        {folder_->path("stage1.icc.001.icm"), true, "RGB printer, written as CMYK"},
    };
    for (const auto& c : cases) {
        const std::string out = folder_->path("report.html");
        const ProcessResult r =
            runReport(*folder_, {c.profile, "--measurements", chart, "-o", out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const ReportPageReader page(readWholeFile(out));
        ASSERT_TRUE(page.wellFormed()) << page.parseError();
        const ExpectedAccuracy expected = expectedAccuracy(c.profile, chart, c.inkAxes);
        ASSERT_EQ(expected.predicted.count, 729u);
        expectStatistics(page, expected);
        bool printerShown = false;
        for (const std::string& row : page.select("//*[local-name()='tr']")) {
            printerShown = printerShown || row.rfind(std::string("Printer") + c.printer, 0) == 0;
        }
        EXPECT_TRUE(printerShown) << c.printer;
        // The stage-1 profile's B2A1 is a placeholder, and the page says so.
        EXPECT_EQ(page.select("//*[@class='warning']").size(), c.inkAxes ? 1u : 0u);
        // No separation for an RGB printer: three figures, a sentence instead.
        EXPECT_EQ(page.select("//@src").size(), 3u);
        EXPECT_TRUE(page.select("//*[@data-stat='b2a1-L50-K']").empty());
        if (!c.inkAxes) {
            std::printf("RGB chart: prediction mean %.3f p95 %.3f; round trip mean %.3f p95 %.3f\n",
                        expected.predicted.mean, expected.predicted.p95, expected.roundTrip.mean,
                        expected.roundTrip.p95);
        }
    }
}

// Refused input: a message on standard error, a non-zero exit, and no report
// (nor a temporary file) where the report would go; an older report stays.
TEST(BadInput, RefusedWithAMessageAndNothingLeftBehind) {
    TempFolder folder("bad");
    folder.write("text.icc", "this is no profile\n");
    folder.write("plain-file", "x");
    folder.write("report.html", "older report");
    const std::string cmyk = kIccFolder + "ghostscript/default_cmyk.icc";
    const std::string rgbChart = sourcePath("gamutforge/job/tests/data/rgb_chart.ti3");
    const std::string report = folder.path("report.html");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{folder.path("text.icc"), "-o", report}, 1, "is no ICC profile"},
        {{folder.path("absent.icc"), "-o", report}, 1, "cannot read the profile"},
        {{kIccFolder + "sRGB.icc", "-o", report}, 1, "has no A2B1 and B2A1 tables"},
        {{kIccFolder + "LCMSLABI.ICM", "-o", report}, 1, "is for a Lab device"},
        {{cmyk, "--measurements", rgbChart, "-o", report},
         1,
         "the chart holds RGB device values but the profile is for a CMYK printer"},
        {{cmyk, "--measurements", folder.path("text.icc"), "-o", report}, 1, "is no CGATS chart"},
        {{cmyk, "--reference", folder.path("text.icc"), "-o", report},
         1,
         "the reference profile " + folder.path("text.icc") + " is no ICC profile"},
        {{cmyk, "-o", folder.path("plain-file/report.html")}, 1, "cannot write"},
        {{cmyk, "--measurements", folder.path("plain-file"), "-o", folder.path("plain-file")},
         1,
         "would replace the input file " + folder.path("plain-file")},
        {{cmyk}, 2, "no report file given (-o REPORT.html)\nusage: profilereport PROFILE"},
    };
    const std::string before = folder.listing();
    for (const auto& c : cases) {
        const ProcessResult r = runReport(folder, c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("profilereport: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(folder.listing(), before) << c.message;
        EXPECT_EQ(readWholeFile(report), "older report");
        EXPECT_EQ(readWholeFile(folder.path("plain-file")), "x");
    }
}

// Text from a profile or chart is shown as text, never read as markup.
TEST(HostileText, DescriptionAndPatchNamesCannotAddMarkup) {
    TempFolder folder("hostile");
    const std::string description = "<script>alert('profile')</script><b>bold</b> & \"quoted\"";
    {
        cmsHPROFILE p =
            cmsOpenProfileFromFile((kIccFolder + "ghostscript/default_cmyk.icc").c_str(), "r");
        ASSERT_NE(p, nullptr);
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", description.c_str());
        ASSERT_TRUE(cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu));
        ASSERT_TRUE(cmsSaveProfileToFile(p, folder.path("hostile.icc").c_str()));
        cmsMLUfree(mlu);
        cmsCloseProfile(p);
    }
    const std::string id = "<img src=x onerror=alert(1)>";
    folder.write("hostile.ti3",
                 "CTI3\nDESCRIPTOR \"</title><script>alert('chart')</script>\"\n"
                 "NUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
                 "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z SAMPLE_NAME\n"
                 "END_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n"
                 "1 0 0 0 0 70.84 73.59 57.10 \"paper\"\n"
                 "\"" +
                     id +
                     "\" 100 0 0 0 12.5 19.0 48.0 \"</td></tr><script>x()</script>\"\n"
                     "3 0 100 0 0 30.0 16.0 22.0 \"m&amp;\"\nEND_DATA\n");
    const ProcessResult r =
        runReport(folder, {folder.path("hostile.icc"), "--measurements", folder.path("hostile.ti3"),
                           "-o", folder.path("report.html")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const ReportPageReader page(readWholeFile(folder.path("report.html")));
    ASSERT_TRUE(page.wellFormed()) << page.parseError();
    EXPECT_TRUE(page.select("//*[local-name()='script']").empty());
    EXPECT_TRUE(page.select("//*[local-name()='b']").empty());
    // The four figures are the only pictures, each from a data URI.
    const std::vector<std::string> sources = page.select("//@src");
    EXPECT_EQ(sources.size(), 4u);
    for (const std::string& src : sources) {
        EXPECT_EQ(src.rfind("data:image/svg+xml;base64,", 0), 0u);
    }
    const std::vector<std::string> title = page.select("//*[local-name()='title']");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0], "Profile report: " + description);
    const std::vector<std::string> cells = page.select("//*[local-name()='td']");
    const auto shown = [&](const std::string& text) {
        for (const std::string& cell : cells) {
            if (cell == text) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(shown(id + " (</td></tr><script>x()</script>)"));
    EXPECT_TRUE(shown("3 (m&amp;)"));
    EXPECT_TRUE(shown("</title><script>alert('chart')</script>"));
}
