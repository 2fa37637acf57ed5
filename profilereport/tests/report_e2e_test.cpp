#include <gtest/gtest.h>

#include <cairo.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "grid_gamut.h"
#include "headless_browser.h"
#include "independent_oracle.h"
#include "json_reader.h"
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
    EXPECT_NEAR(page.value("worst-forward-1"), expected.predicted.max, 1e-6);
    EXPECT_NEAR(page.value("worst-roundtrip-1"), expected.roundTrip.max, 1e-6);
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

// A copy of the FOGRA39L chart, CRLF line ends and all, with every data
// line changed by `change` (the values of one patch, split at blanks).
std::string changedChart(const std::function<void(std::vector<std::string>&)>& change) {
    const std::string text = readWholeFile(kIccFolder + "FOGRA39L.ti3");
    std::string out;
    bool data = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        start = end;
        const std::string bare = line.substr(0, line.find_first_of("\r\n"));
        if (bare == "END_DATA") {
            data = false;
        } else if (data) {
            std::istringstream words(bare);
            std::vector<std::string> values;
            for (std::string w; words >> w;) {
                values.push_back(w);
            }
            change(values);
            line.clear();
            for (const std::string& v : values) {
                line += (line.empty() ? "" : " ") + v;
            }
            line += "\r\n";
        } else if (bare == "BEGIN_DATA") {
            data = true;
        }
        out += line;
    }
    return out;
}

// A copy of a profile whose 'opz0' tag holds `text` instead.
void withProfileParams(const std::string& from, const std::string& to, const std::string& text) {
    cmsHPROFILE p = cmsOpenProfileFromFile(from.c_str(), "r");
    const std::string bytes = "data" + text;
    cmsWriteRawTag(p, static_cast<cmsTagSignature>(0x6F707A30), bytes.data(),
                   static_cast<cmsUInt32Number>(bytes.size()));
    cmsSaveProfileToFile(p, to.c_str());
    cmsCloseProfile(p);
}

JsonValue readJson(const std::string& path) {
    JsonValue value;
    std::string error;
    EXPECT_TRUE(parseJson(readWholeFile(path), value, error)) << path << ": " << error;
    return value;
}

const JsonValue* criterion(const JsonValue& summary, const std::string& name) {
    for (const JsonValue& c : summary["verdict"]["criteria"].items) {
        if (c["name"].text == name) {
            return &c;
        }
    }
    return nullptr;
}

bool anyWarning(const JsonValue& summary, const std::string& part) {
    for (const JsonValue& w : summary["warnings"].items) {
        if (w.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

double inkLimitOf(const std::string& profilePath) {
    const std::string opz1 = rawTextTag(profilePath, "opz1");
    return std::atof(opz1.c_str() + opz1.find("INKLIMIT=") + 9);
}

const std::string kDefaultCmyk = kIccFolder + "ghostscript/default_cmyk.icc";

}  // namespace

// Profiles made by gamutforge from the FOGRA39L press chart: one with its
// default settings (its ink limit gamutforge's own estimate), a smaller one
// with a separation file that sets an ink limit of 260 %; and the reports
// on them with the charts and references of every case.
class FograReport : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder("fogra");
        folder_->write("ink260.txt", "VERSION=400\nINKLIMIT=260\n");
        folder_->write("small.txt",
                       "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=17\nKEEP_K_LEVELS=1\n");
        ASSERT_TRUE(runGamutforge(*folder_, 123, kIccFolder, "FOGRA39L.ti3", "fogra.icc"));
        ASSERT_TRUE(runGamutforge(*folder_, 123, kIccFolder, "FOGRA39L.ti3", "ink260.icc",
                                  "CMYK_PARAM=" + folder_->path("ink260.txt") +
                                      "\nPROFILE_PARAM=" + folder_->path("small.txt") + "\n"));
        // A model fitted to every patch, with the same small tables.
        folder_->write("fit.txt",
                       "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=17\nFIT_ALL_PATCHES=1\n");
        ASSERT_TRUE(runGamutforge(*folder_, 123, kIccFolder, "FOGRA39L.ti3", "fit.icc",
                                  "PROFILE_PARAM=" + folder_->path("fit.txt") + "\n"));
        // The same tables with a stored ink limit they were not made for.
        std::string params = rawTextTag(profile(), "opz0");
        params.replace(params.find("INKLIMIT=-1"), 11, "INKLIMIT=260");
        withProfileParams(profile(), folder_->path("stored260.icc"), params);
        // FOGRA39L with its C and K columns swapped.
        folder_->write("swapped.ti3",
                       changedChart([](std::vector<std::string>& v) { std::swap(v[1], v[4]); }));
        const std::string chart = kIccFolder + "FOGRA39L.ti3";
        const struct {
            std::string name;
            std::vector<std::string> args;
        } reports[] = {
            {"fogra", {profile(), "--measurements", chart, "--reference", kDefaultCmyk}},
            {"ink260",
             {folder_->path("ink260.icc"), "--measurements", chart, "--reference", profile()}},
            {"iso", {profile(), "--measurements", chart, "--tolerances", "iso12647-7"}},
            {"tr002", {profile(), "--measurements", kIccFolder + "TR002.ti3"}},
            {"swapped", {profile(), "--measurements", folder_->path("swapped.ti3")}},
            {"stored", {folder_->path("stored260.icc")}},
            {"fit", {folder_->path("fit.icc")}},
        };
        for (const auto& r : reports) {
            std::vector<std::string> args = r.args;
            args.insert(args.end(), {"-o", folder_->path(r.name + ".html"), "--json",
                                     folder_->path(r.name + ".json")});
            const ProcessResult run = runReport(*folder_, args);
            ASSERT_EQ(run.exitCode, 0) << r.name << ": " << run.err;
            EXPECT_EQ(run.out, "report: " + folder_->path(r.name + ".html") +
                                   "\nsummary: " + folder_->path(r.name + ".json") + "\n");
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string profile() { return folder_->path("fogra.icc"); }
    static std::string page(const std::string& name) {
        return readWholeFile(folder_->path(name + ".html"));
    }
    static JsonValue summary(const std::string& name) {
        return readJson(folder_->path(name + ".json"));
    }

    static TempFolder* folder_;
};

TempFolder* FograReport::folder_ = nullptr;

TEST_F(FograReport, StatisticsEqualAnIndependentComputation) {
    const ReportPageReader page(FograReport::page("fogra"));
    ASSERT_TRUE(page.wellFormed()) << page.parseError();
    const ExpectedAccuracy expected =
        expectedAccuracy(profile(), kIccFolder + "FOGRA39L.ti3", false);
    ASSERT_EQ(expected.predicted.count, 1617u);
    expectStatistics(page, expected);
    // The summary holds the same figures as the page.
    const JsonValue json = summary("fogra");
    for (const auto& [table, row] :
         {std::pair{"forward", "prediction"}, {"roundtrip", "roundtrip"}}) {
        for (const char* figure : {"mean", "median", "p95", "max"}) {
            EXPECT_NEAR(json["accuracy"][table][figure].number,
                        page.value(std::string(row) + "-" + figure), 1e-6)
                << table << " " << figure;
        }
        EXPECT_EQ(json["accuracy"][table]["n"].number, 1617.0);
    }
    // Both worst lists, worst first, as the oracle orders the patches.
    std::vector<double> predicted = expected.predictedDeltaE;
    std::vector<double> roundTrip = expected.roundTripDeltaE;
    std::sort(predicted.rbegin(), predicted.rend());
    std::sort(roundTrip.rbegin(), roundTrip.rend());
    ASSERT_EQ(json["accuracy"]["worst_forward"].items.size(), 20u);
    ASSERT_EQ(json["accuracy"]["worst_roundtrip"].items.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        const std::string rank = std::to_string(i + 1);
        EXPECT_NEAR(json["accuracy"]["worst_forward"][i]["forward_delta_e00"].number, predicted[i],
                    1e-6);
        EXPECT_NEAR(json["accuracy"]["worst_roundtrip"][i]["roundtrip_delta_e00"].number,
                    roundTrip[i], 1e-6);
        EXPECT_NEAR(page.value("worst-forward-" + rank), predicted[i], 1e-6);
        EXPECT_NEAR(page.value("worst-roundtrip-" + rank), roundTrip[i], 1e-6);
    }
    // Every patch falls in one group.
    double grouped = 0.0;
    for (const JsonValue& g : json["accuracy"]["groups"].items) {
        grouped += g["n"].number;
        if (g["n"].number > 0) {
            EXPECT_NEAR(page.value("group-" + g["group"].text + "-forward-mean"),
                        g["forward"]["mean"].number, 1e-6);
            EXPECT_NEAR(page.value("group-" + g["group"].text + "-roundtrip-max"),
                        g["roundtrip"]["max"].number, 1e-6);
        }
    }
    EXPECT_EQ(grouped, 1617.0);
    std::printf(
        "FOGRA39L: prediction mean %.3f p95 %.3f max %.3f; round trip mean %.3f p95 %.3f "
        "max %.3f\n",
        expected.predicted.mean, expected.predicted.p95, expected.predicted.max,
        expected.roundTrip.mean, expected.roundTrip.p95, expected.roundTrip.max);
}

TEST_F(FograReport, GreyAxisInksAsTheTablesHoldThem) {
    const ReportPageReader page(FograReport::page("fogra"));
    const std::vector<std::array<double, 4>> colorimetric = expectedNeutralInks(profile());
    const std::vector<std::array<double, 4>> perceptual = perceptualGreyInks(profile(), false);
    const std::vector<std::array<double, 4>> printed = perceptualGreyInks(profile(), true);
    const char* const names[] = {"C", "M", "Y", "K"};
    for (int l = 0; l <= 100; l += 10) {
        for (int k = 0; k < 4; ++k) {
            const std::string at = "-L" + std::to_string(l) + "-" + names[k];
            EXPECT_NEAR(page.value("b2a1" + at), colorimetric[l][k], 1e-6) << at;
            EXPECT_NEAR(page.value("b2a0" + at), perceptual[l][k], 1e-6) << at;
        }
    }
    // lcms2's own perceptual transform of this version 4 profile compensates
    // the black point and puts less ink into the shadows than B2A0 holds.
    const auto total = [](const std::array<double, 4>& ink) {
        return ink[0] + ink[1] + ink[2] + ink[3];
    };
    EXPECT_LT(total(printed[10]), page.value("b2a0-L10-total") - 5.0);
    EXPECT_NEAR(page.value("b2a1-L100-total"), 0.0, 0.01);
    EXPECT_GT(page.value("b2a1-L0-total"), 250.0);
}

TEST_F(FograReport, GamutAndCoverageAgreeWithADenseGridOfInks) {
    const JsonValue json = summary("fogra");
    const ReportPageReader page(FograReport::page("fogra"));
    const JsonValue& gamut = json["gamut"];
    // The limit the profile records, and the most ink default_cmyk.icc's
    // B2A1 asks for: 300 %.
    EXPECT_EQ(gamut["ink_limit"].number, inkLimitOf(profile()));
    EXPECT_EQ(gamut["ink_limit_source"].text, "estimated");
    EXPECT_NEAR(gamut["reference_ink_limit"].number, 300.0, 1.0);
    EXPECT_EQ(gamut["reference_ink_limit_source"].text, "tables");
    EXPECT_EQ(gamut["volume"].number, page.value("volume-profile"));
    EXPECT_EQ(gamut["reference_volume"].number, page.value("volume-reference"));
    EXPECT_EQ(gamut["reference_inside_profile"].number, page.value("reference-inside-profile"));
    EXPECT_EQ(gamut["profile_inside_reference"].number, page.value("profile-inside-reference"));

    const GridGamut grid(profile(), gamut["ink_limit"].number, 33);
    const GridGamut reference(kDefaultCmyk, gamut["reference_ink_limit"].number, 33);
    const double shared = GridGamut::shared(grid, reference);
    EXPECT_NEAR(gamut["volume"].number, grid.volume(), 0.02 * grid.volume());
    EXPECT_NEAR(gamut["reference_volume"].number, reference.volume(), 0.02 * reference.volume());
    EXPECT_NEAR(gamut["reference_inside_profile"].number, shared / reference.volume(), 0.02);
    EXPECT_NEAR(gamut["profile_inside_reference"].number, shared / grid.volume(), 0.02);
    // The press profile misses part of the reference (blue-violets).
    EXPECT_LT(gamut["reference_inside_profile"].number, 0.97);
    std::printf(
        "gamut: FOGRA39L %.0f (grid %.0f), default_cmyk %.0f (grid %.0f); "
        "reference inside %.3f (grid %.3f), profile inside %.3f (grid %.3f)\n",
        gamut["volume"].number, grid.volume(), gamut["reference_volume"].number, reference.volume(),
        gamut["reference_inside_profile"].number, shared / reference.volume(),
        gamut["profile_inside_reference"].number, shared / grid.volume());
    // Less ink reaches no colour more ink does not: the 260 % profile lies
    // inside the full one (its smaller tables bend a little differently).
    const JsonValue smaller = summary("ink260");
    EXPECT_GT(smaller["gamut"]["profile_inside_reference"].number, 0.98);
}

// The verdict of every case: which criteria fail, what the top says.
TEST_F(FograReport, VerdictRowsOfEveryCase) {
    const struct {
        std::string report;
        bool pass;
        std::set<std::string> failing;
        std::string warning;  // part of a warning the case must raise; empty: none at all
    } cases[] = {
        {"fogra", true, {}, ""},
        {"ink260", false, {"roundtrip-max"}, ""},
        {"tr002", false, {"paper-delta-e00"}, "differs from the profile's media white"},
        {"swapped", false, {"prediction-p95", "prediction-max"}, "C and K columns look swapped"},
    };
    for (const auto& c : cases) {
        const JsonValue json = summary(c.report);
        const ReportPageReader page(FograReport::page(c.report));
        EXPECT_EQ(json["verdict"]["pass"].boolean, c.pass) << c.report;
        EXPECT_EQ(json["verdict"]["tolerances"].text, "profile-check");
        EXPECT_EQ(page.shown("verdict"), json["verdict"]["words"].text);
        const std::string words = page.shown("verdict");
        EXPECT_EQ(words.rfind(c.pass ? "within" : "outside", 0) == 0 ||
                      (c.pass && words.rfind("well within", 0) == 0),
                  true)
            << words;
        std::set<std::string> failing;
        for (const JsonValue& row : json["verdict"]["criteria"].items) {
            if (!row["pass"].boolean) {
                failing.insert(row["name"].text);
            }
            EXPECT_EQ(page.value("criterion-" + row["name"].text), row["value"].number);
            EXPECT_EQ(page.shown("criterion-" + row["name"].text + "-result"),
                      row["pass"].boolean ? "pass" : "fail");
        }
        for (const std::string& name : c.failing) {
            EXPECT_TRUE(failing.count(name)) << c.report << " " << name;
        }
        EXPECT_EQ(failing.empty(), c.failing.empty()) << c.report;
        if (c.warning.empty()) {
            EXPECT_TRUE(json["warnings"].items.empty()) << c.report;
        } else {
            EXPECT_TRUE(anyWarning(json, c.warning)) << c.report;
        }
    }
    // The 260 % profile's round trip against lcms2 alone: the deepest
    // shadows of the chart lie beyond its ink limit.
    const ExpectedAccuracy ink260 =
        expectedAccuracy(folder_->path("ink260.icc"), kIccFolder + "FOGRA39L.ti3", false);
    EXPECT_NEAR(criterion(summary("ink260"), "roundtrip-max")->operator[]("value").number,
                ink260.roundTrip.max, 1e-6);
    EXPECT_GT(ink260.roundTrip.max, 5.0);
    // Newsprint against the press profile: the paper of another printer.
    const ExpectedPaper paper = expectedPaper(profile(), kIccFolder + "TR002.ti3");
    const JsonValue tr002 = summary("tr002");
    EXPECT_NEAR(tr002["chart"]["paper_delta_e00"].number, paper.deltaE00, 1e-6);
    EXPECT_NEAR(tr002["chart"]["paper_lab"][0].number, paper.chartPaper.L, 1e-6);
    EXPECT_NEAR(tr002["chart"]["profile_white_lab"][0].number, paper.profileWhite.L, 1e-6);
    EXPECT_GT(paper.deltaE00, 10.0);
    EXPECT_NEAR(ReportPageReader(FograReport::page("tr002")).value("paper-delta-e00"),
                paper.deltaE00, 1e-6);
    std::printf("TR002 paper L* %.1f against media white L* %.1f: dE00 %.2f\n", paper.chartPaper.L,
                paper.profileWhite.L, paper.deltaE00);
    // The swapped chart's cyan measures like the profile's black.
    const JsonValue swapped = summary("swapped");
    bool cyanLikeBlack = false;
    for (const JsonValue& s : swapped["chart"]["solids"].items) {
        cyanLikeBlack =
            cyanLikeBlack || (s["ink"].text == "cyan" && s["measures_like"].text == "black");
    }
    EXPECT_TRUE(cyanLikeBlack);
}

TEST_F(FograReport, IsoMediaWedgeSet) {
    const JsonValue json = summary("iso");
    EXPECT_EQ(json["verdict"]["tolerances"].text, "iso12647-7");
    ASSERT_EQ(json["verdict"]["criteria"].items.size(), 13u);
    for (const JsonValue& row : json["verdict"]["criteria"].items) {
        EXPECT_EQ(row["source"].text.rfind("ISO 12647-7:2016", 0), 0u) << row["name"].text;
    }
    // The solids: the largest difference of the patches of one ink at 100 %.
    const ExpectedAccuracy expected =
        expectedAccuracy(profile(), kIccFolder + "FOGRA39L.ti3", false);
    double solids = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < expected.device.size(); ++i) {
        int full = 0;
        int none = 0;
        for (const double v : expected.device[i]) {
            full += v == 100.0;
            none += v == 0.0;
        }
        if (full == 1 && none == 3) {
            solids = std::max(solids, expected.roundTripDeltaE[i]);
            ++count;
        }
    }
    EXPECT_EQ(count, 8);
    EXPECT_NEAR(criterion(json, "roundtrip-solids-max")->operator[]("value").number, solids, 1e-6);
    EXPECT_EQ(criterion(json, "roundtrip-solids-max")->operator[]("patches").number, 8.0);
    EXPECT_EQ(criterion(json, "paper-delta-e00")->operator[]("limit").number, 3.0);
}

TEST_F(FograReport, InkSectionSaysWhereTheLimitComesFrom) {
    const JsonValue fogra = summary("fogra");
    const JsonValue ink260 = summary("ink260");
    const JsonValue stored = summary("stored");
    const ReportPageReader page(FograReport::page("fogra"));
    EXPECT_EQ(fogra["ink"]["limit_source"].text, "estimated");
    EXPECT_EQ(fogra["ink"]["limit"].number, inkLimitOf(profile()));
    EXPECT_TRUE(fogra["ink"]["stored_limit"].isNull());
    double most = 0.0;
    for (const char* table : {"B2A0", "B2A1", "B2A2"}) {
        most = std::max(most, page.value(std::string(table) + "-max-total"));
        EXPECT_EQ(page.value(std::string(table) + "-nodes-over"), 0.0);
    }
    EXPECT_EQ(fogra["ink"]["max_node_ink"].number, most);
    EXPECT_LE(most, fogra["ink"]["limit"].number);
    EXPECT_FALSE(fogra["ink"]["grey_axis"]["black_point_compensation"].boolean);

    EXPECT_EQ(ink260["ink"]["limit_source"].text, "separation");
    EXPECT_EQ(ink260["ink"]["limit"].number, 260.0);
    EXPECT_LE(ink260["ink"]["max_node_ink"].number, 260.0 + 0.01);
    // Along its grey axis, cyan rises from the black point while black falls:
    // a reversal the page names; lcms2 alone shows the same rise.
    const std::vector<std::array<double, 4>> grey =
        expectedNeutralInks(folder_->path("ink260.icc"));
    bool cyan = false;
    for (const JsonValue& r : ink260["ink"]["reversals"].items) {
        if (r["table"].text == "B2A1" && r["ink"].text == "cyan") {
            cyan = true;
            const int from = static_cast<int>(r["from_L"].number);
            const int to = static_cast<int>(r["to_L"].number);
            EXPECT_NEAR(r["from"].number, grey[from][0], 1e-4);
            EXPECT_NEAR(r["to"].number, grey[to][0], 1e-4);
            EXPECT_GT(grey[to][0] - grey[from][0], 1.0);
            EXPECT_LT(grey[to][3], grey[from][3]);
        }
    }
    EXPECT_TRUE(cyan);
    EXPECT_TRUE(fogra["ink"]["reversals"].items.empty());

    // A stored limit the tables ignore is shown and warned of.
    EXPECT_EQ(stored["ink"]["stored_limit"].number, 260.0);
    EXPECT_FALSE(stored["ink"]["stored_limit_followed"].boolean);
    EXPECT_TRUE(
        anyWarning(stored, "stores an ink limit of 260 %, but its tables do not follow it"));
}

TEST_F(FograReport, SummaryTellsTheMakingParametersInWords) {
    const ReportPageReader page(FograReport::page("fogra"));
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
    const ReportPageReader keeping(FograReport::page("ink260"));
    EXPECT_EQ(rowText(keeping.select("//*[local-name()='tr']"), "Black levels of a measured chart"),
              "every level the chart measured");
    EXPECT_EQ(rowWith("Model of a measured chart"), "the patch lattices (the default)");
    const std::vector<std::string> fitRows =
        ReportPageReader(FograReport::page("fit")).select("//*[local-name()='tr']");
    EXPECT_EQ(rowText(fitRows, "Model of a measured chart"),
              "the patch lattices, corrected to fit every measured patch");
    EXPECT_EQ(rowText(fitRows, "Black levels of a measured chart").rfind("every level", 0), 0u);
    EXPECT_EQ(summary("fit")["profile"]["profile_params"]["fit_all_patches"].number, 1.0);
    EXPECT_EQ(summary("fogra")["profile"]["profile_params"]["fit_all_patches"].number, 0.0);
    // The chart's own lines, the instrument among them.
    EXPECT_EQ(rowWith("Instrument").rfind("D50, 2 degree, geometry 45/0", 0), 0u);
    EXPECT_EQ(summary("fogra")["chart"]["description"]["PRINT_CONDITIONS"].text.rfind(
                  "Offset printing", 0),
              0u);
    // The raw tag text itself is not shown.
    for (const std::string& r : rows) {
        EXPECT_EQ(r.find("KGCR="), std::string::npos) << r;
    }
}

TEST_F(FograReport, PageIsWellFormedAndSelfContained) {
    const ReportPageReader page(FograReport::page("fogra"));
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

// At 1280 and 800 CSS pixels: every figure drawn and inside the window, no
// table wider than the page, nothing outside the page's own margin.
TEST_F(FograReport, RendersInChromiumAtTwoWidths) {
    TempFolder scratch("fogra-browser");
    for (const int width : {1280, 800}) {
        PageLayout layout;
        std::string error;
        ASSERT_TRUE(measureFigures(folder_->path("ink260.html"), width, scratch.dir().string(),
                                   layout, error))
            << error;
        std::vector<std::string> ids;
        for (const FigureBox& box : layout.figures) {
            ids.push_back(box.id);
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"figure-histogram", "figure-gamut-top",
                                                 "figure-gamut-slices", "figure-separation"}));
        EXPECT_EQ(layout.scrollWidth, width);
        EXPECT_EQ(layout.viewportWidth, width);
        ASSERT_GT(layout.tables.size(), 10u);
        for (const TableBox& table : layout.tables) {
            EXPECT_GE(table.x, 0) << "table " << table.index << " at " << width;
            EXPECT_LE(table.x + table.width, width) << "table " << table.index << " at " << width;
        }
        ASSERT_GT(layout.pageHeight, 1000);
        const std::string png = scratch.path("report-" + std::to_string(width) + ".png");
        ASSERT_TRUE(takeScreenshot(folder_->path("ink260.html"), width, layout.pageHeight, png,
                                   scratch.dir().string(), error))
            << error;
        cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
        ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(shot), width);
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
        const int margin = width >= 1060 ? 60 : 8;
        EXPECT_EQ(examine(shot, {"margin", 0, 0, margin, layout.pageHeight, true}).inkFraction,
                  0.0);
        cairo_surface_destroy(shot);
    }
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
// Inputs that are no regular file or too large are refused at once, without
// reading them, also under a 512 MiB address-space limit (left out under the
// sanitizers, whose shadow memory needs far more).
TEST(BadInput, RefusedWithAMessageAndNothingLeftBehind) {
    TempFolder folder("bad");
    folder.write("text.icc", "this is no profile\n");
    folder.write("plain-file", "x");
    folder.write("report.html", "older report");
    const std::string cmyk = kIccFolder + "ghostscript/default_cmyk.icc";
    const std::string rgbChart = sourcePath("gamutforge/job/tests/data/rgb_chart.ti3");
    const std::string report = folder.path("report.html");
    folder.write("cut.icc", readWholeFile(cmyk).substr(0, 3000));
    folder.write("fractions.ti3", changedChart([](std::vector<std::string>& v) {
                     for (int k = 1; k <= 4; ++k) {
                         v[k] = std::to_string(std::atof(v[k].c_str()) / 100.0);
                     }
                 }));
    folder.write("scale255.ti3", changedChart([](std::vector<std::string>& v) {
                     for (int k = 1; k <= 4; ++k) {
                         v[k] = std::to_string(std::lround(std::atof(v[k].c_str()) * 2.55));
                     }
                 }));
    ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path("folder"));
    {
        // Sparse: 100 GiB long, nothing on disk.
        std::ofstream sparse(folder.path("huge"), std::ios::binary);
        sparse.seekp((std::streamoff{100} << 30) - 1);
        sparse.put('\0');
    }
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{folder.path("text.icc"), "-o", report}, 1, "is no ICC profile"},
        {{folder.path("absent.icc"), "-o", report}, 1, "cannot read the profile"},
        {{folder.path("cut.icc"), "-o", report},
         1,
         "the profile " + folder.path("cut.icc") + " is damaged or incomplete: it is truncated"},
        {{kIccFolder + "sRGB.icc", "-o", report}, 1, "has no A2B1 and B2A1 tables"},
        {{kIccFolder + "LCMSLABI.ICM", "-o", report}, 1, "is for a Lab device"},
        {{cmyk, "--measurements", rgbChart, "-o", report},
         1,
         "the chart holds RGB device values but the profile is for a CMYK printer"},
        {{cmyk, "--measurements", folder.path("text.icc"), "-o", report}, 1, "is no CGATS chart"},
        {{cmyk, "--measurements", folder.path("fractions.ti3"), "-o", report},
         1,
         "has no device value above 1 (the largest is CMYK_M 1 in patch 9): its values look "
         "scaled to 0 to 1"},
        {{cmyk, "--measurements", folder.path("scale255.ti3"), "-o", report},
         1,
         "has CMYK_M 102 in patch 5: CMYK device values must lie within 0 to 100"},
        {{cmyk, "--reference", folder.path("text.icc"), "-o", report},
         1,
         "the reference profile " + folder.path("text.icc") + " is no ICC profile"},
        {{folder.path("fifo"), "-o", report},
         1,
         "the profile " + folder.path("fifo") + " is not a regular file"},
        {{cmyk, "--measurements", folder.path("fifo"), "-o", report},
         1,
         "the measurement file " + folder.path("fifo") + " is not a regular file"},
        {{cmyk, "--reference", folder.path("fifo"), "-o", report},
         1,
         "the reference profile " + folder.path("fifo") + " is not a regular file"},
        {{"/dev/zero", "-o", report}, 1, "the profile /dev/zero is not a regular file"},
        {{cmyk, "--measurements", "/dev/zero", "-o", report},
         1,
         "the measurement file /dev/zero is not a regular file"},
        {{folder.path("folder"), "-o", report}, 1, "is not a regular file"},
        {{folder.path("huge"), "-o", report},
         1,
         "is larger than 64 MiB, the most profilereport reads of it"},
        {{cmyk, "--measurements", folder.path("huge"), "-o", report}, 1, "is larger than 32 MiB"},
        {{cmyk, "-o", folder.path("plain-file/report.html")}, 1, "cannot write"},
        {{cmyk, "--measurements", folder.path("plain-file"), "-o", folder.path("plain-file")},
         1,
         "would replace the input file " + folder.path("plain-file")},
        {{cmyk, "-o", report, "--json", cmyk}, 1, "would replace the input file " + cmyk},
        {{cmyk}, 2, "no report file given (-o REPORT.html)\nusage: profilereport PROFILE"},
    };
    const std::string before = folder.listing();
    for (const auto& c : cases) {
        const ProcessResult r = runReportLimited(folder, c.args);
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
