#include "separation/inverse_table.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gamutforge/cmy_printer_table.h"
#include "hue_correction_table.h"
#include "lab_rgb_transforms.h"

namespace gamutforge {

namespace {

// Progress lines written during a build, read back from a temporary file.
class ProgressCapture {
  public:
    ProgressCapture() : file_(std::tmpfile()) {}
    ~ProgressCapture() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    ProgressCapture(const ProgressCapture&) = delete;
    ProgressCapture& operator=(const ProgressCapture&) = delete;

    std::FILE* file() const { return file_; }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::rewind(file_);
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, file_) != nullptr) {
            result.emplace_back(buffer);
        }
        return result;
    }

  private:
    std::FILE* file_;
};

ColourTriple deviceAt(const Grid3D& table, int32_t x, int32_t y, int32_t z) {
    return {table.get(x, y, z, 0), table.get(x, y, z, 1), table.get(x, y, z, 2)};
}

double deltaE(const ColourTriple& p, const ColourTriple& q) {
    return distance3(p[0], p[1], p[2], q[0], q[1], q[2]);
}

// How far device values are from the nearest face of the unit cube.
double distanceToCubeFace(const ColourTriple& d) {
    double nearest = 1.0;
    for (const double v : d) {
        nearest = std::min({nearest, std::abs(v), std::abs(1.0 - v)});
    }
    return nearest;
}

ProfileParams smallParams(int32_t mode) {
    ProfileParams params;
    params.mode = mode;
    params.b2aResolution = 9;
    params.smoothing = 1;
    return params;
}

// One printer table (17 nodes per axis) shared by all builds, and each
// differently configured build made once with its progress lines kept.
class InverseTableTest : public ::testing::Test {
  protected:
    struct Built {
        std::unique_ptr<InverseTable> inverse;
        std::vector<std::string> progress;
    };

    static void SetUpTestSuite() {
        printer_ = new CmyPrinter;
        source_ = new Grid3D;
        ASSERT_TRUE(printer_->sample(*source_, 17));
        builds_ = new std::map<std::string, Built>;
    }
    static void TearDownTestSuite() {
        delete builds_;
        delete source_;
        delete printer_;
    }

    static const Built& build(const ProfileParams& params) {
        const std::string key = params.formatProfileParams();
        auto found = builds_->find(key);
        if (found == builds_->end()) {
            ProgressCapture progress;
            Built built;
            built.inverse = buildInverseTable(*source_, kD50White, params, progress.file());
            built.progress = progress.lines();
            found = builds_->emplace(key, std::move(built)).first;
        }
        return found->second;
    }

    // Every node of the raw table whose target the printer reproduces (inside
    // the gamut, not at its edge) must come back through lcms2 close to it.
    static void expectInGamutNodesReturn(const InverseTable& inverse, double tolerance,
                                         double outsideLimit) {
        const Grid3D& raw = inverse.rawTable();
        int32_t checked = 0;
        for (int32_t z = 0; z < raw.nz(); ++z) {
            for (int32_t y = 0; y < raw.ny(); ++y) {
                for (int32_t x = 1; x < raw.nx() - 1; ++x) {
                    if (inverse.outsideTable().get(x, y, z, 0) > outsideLimit ||
                        (y == inverse.centreIndex() && z == inverse.centreIndex())) {
                        continue;
                    }
                    ColourTriple target = {raw.nodeCoordinate(x, 0),
                                           raw.nodeCoordinate(y, 1) - 128.0,
                                           raw.nodeCoordinate(z, 2) - 128.0};
                    if (inverse.mode() == 3) {
                        // Mode 3 inverts the colour clipped to sRGB.
                        LabRgbTransforms srgb;
                        double rgb[3];
                        EXPECT_TRUE(srgb.openSrgb());
                        srgb.labToRgb(target.data(), rgb, 1);
                        srgb.rgbToLab(rgb, target.data(), 1);
                    }
                    const ColourTriple device = deviceAt(raw, x, y, z);
                    // Only colours well inside: the outline is traced from a
                    // smoothed surface and may reach a little beyond.
                    if (device[0] < 0.02 || device[0] > 0.98 || device[1] < 0.02 ||
                        device[1] > 0.98 || device[2] < 0.02 || device[2] > 0.98) {
                        continue;
                    }
                    EXPECT_LT(deltaE(printer_->lab(device.data()), target), tolerance)
                        << "node " << x << " " << y << " " << z;
                    ++checked;
                }
            }
        }
        EXPECT_GE(checked, 8);
    }

    static CmyPrinter* printer_;
    static Grid3D* source_;
    static std::map<std::string, Built>* builds_;
};

CmyPrinter* InverseTableTest::printer_ = nullptr;
Grid3D* InverseTableTest::source_ = nullptr;
std::map<std::string, InverseTableTest::Built>* InverseTableTest::builds_ = nullptr;

TEST_F(InverseTableTest, ParametersSelectTheSettings) {
    struct Case {
        ProfileParams params;
        int32_t mode;
        InterpolationMethod method;
        int32_t smoothing;
        double dynamicWhite;
        double chromaTolerance;
        double lightWeight;
        bool openShadows;
        int32_t gridSize;
    };
    ProfileParams outside;
    outside.mode = 0;
    outside.interpolation = 5;
    outside.smoothing = 11;
    outside.dynamicWhite = 1;
    outside.chromaTol = 101;
    outside.weightLight = 101;
    outside.openShadows = 2;
    outside.b2aResolution = 40;
    ProfileParams edges;
    edges.mode = 3;
    edges.interpolation = 2;
    edges.smoothing = 10;
    edges.dynamicWhite = 100;
    edges.chromaTol = 20;
    edges.weightLight = 100;
    edges.openShadows = 1;
    edges.b2aResolution = 200;
    ProfileParams two = edges;
    two.mode = 2;
    two.interpolation = 1;
    two.dynamicWhite = 2;
    two.weightLight = 0;
    const Case cases[] = {
        {ProfileParams{}, 1, InterpolationMethod::Tetrahedral, 3, 0.0, 0.5, 2.5, false, 33},
        {outside, 1, InterpolationMethod::Tetrahedral, 0, 0.0, 0.5, 1.0, false, 41},
        {edges, 3, InterpolationMethod::BSpline, 10, 1.0, 2.0, 11.0, true, 99},
        {two, 2, InterpolationMethod::CatmullRom, 10, 0.02, 2.0, 1.0, true, 99},
    };
    for (const Case& c : cases) {
        InverseTable inverse;
        inverse.configure(c.params);
        EXPECT_EQ(inverse.mode(), c.mode);
        EXPECT_EQ(inverse.interpolation(), c.method);
        EXPECT_EQ(inverse.smoothing(), c.smoothing);
        EXPECT_DOUBLE_EQ(inverse.dynamicWhite(), c.dynamicWhite);
        EXPECT_DOUBLE_EQ(inverse.chromaTolerance(), c.chromaTolerance);
        EXPECT_DOUBLE_EQ(inverse.lightWeight(), c.lightWeight);
        EXPECT_EQ(inverse.openShadows(), c.openShadows);
        EXPECT_EQ(inverse.gridSize(), c.gridSize);
        EXPECT_EQ(inverse.centreIndex(), (c.gridSize - 1) / 2);
    }
}

TEST_F(InverseTableTest, DynamicWhiteReadsInkedColoursAgainstThePaper) {
    // A warm paper: L* 94, a* 1, b* 4 as XYZ.
    const ColourTriple paper = labToXyzD50({94.0, 1.0, 4.0});
    ProfileParams params = smallParams(2);
    params.dynamicWhite = 100;
    InverseTable inverse;
    inverse.configure(params);
    ASSERT_TRUE(inverse.applyDynamicWhite(*source_, paper));
    const Grid3D& moved = inverse.labTable();
    const int32_t last = source_->nx() - 1;
    // Paper itself keeps its colour.
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(moved.get(last, last, last, c), source_->get(last, last, last, c), 1e-9);
    }
    // Ink length 0.5 or more: read against the paper white, as lcms2 would
    // convert the node's Lab relative to that white into D50 Lab.
    const int32_t nodes[][3] = {{0, 0, 0}, {last, 0, 0}, {last / 2, last / 2, last}, {4, 9, 16}};
    for (const auto& n : nodes) {
        const cmsCIELab lab = {source_->get(n[0], n[1], n[2], 0), source_->get(n[0], n[1], n[2], 1),
                               source_->get(n[0], n[1], n[2], 2)};
        const cmsCIEXYZ white = {paper[0], paper[1], paper[2]};
        cmsCIEXYZ xyz;
        cmsLab2XYZ(&white, &xyz, &lab);
        cmsCIELab expected;
        cmsXYZ2Lab(cmsD50_XYZ(), &expected, &xyz);
        EXPECT_NEAR(moved.get(n[0], n[1], n[2], 0), expected.L, 0.01);
        EXPECT_NEAR(moved.get(n[0], n[1], n[2], 1), expected.a, 0.01);
        EXPECT_NEAR(moved.get(n[0], n[1], n[2], 2), expected.b, 0.01);
    }
    // A short ink vector (0.25 along one axis) is read against the white
    // half way from D50 to the paper.
    const int32_t near = last - last / 4;
    const cmsCIELab paperLab = {94.0, 1.0, 4.0};
    const cmsCIELab halfLab = {0.5 * paperLab.L + 50.0, 0.5 * paperLab.a, 0.5 * paperLab.b};
    cmsCIEXYZ half;
    cmsLab2XYZ(cmsD50_XYZ(), &half, &halfLab);
    const cmsCIELab lab = {source_->get(near, last, last, 0), source_->get(near, last, last, 1),
                           source_->get(near, last, last, 2)};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(&half, &xyz, &lab);
    cmsCIELab expected;
    cmsXYZ2Lab(cmsD50_XYZ(), &expected, &xyz);
    EXPECT_NEAR(moved.get(near, last, last, 0), expected.L, 0.01);
    EXPECT_NEAR(moved.get(near, last, last, 1), expected.a, 0.01);
    EXPECT_NEAR(moved.get(near, last, last, 2), expected.b, 0.01);
    EXPECT_GT(std::fabs(expected.b - lab.b), 0.5);
}

TEST_F(InverseTableTest, WithoutDynamicWhiteTheTableIsACopy) {
    const InverseTable& inverse = *build(smallParams(2)).inverse;
    ASSERT_EQ(inverse.errorCode(), 0);
    const Grid3D& table = inverse.labTable();
    for (int32_t z = 0; z < table.nz(); ++z) {
        for (int32_t y = 0; y < table.ny(); ++y) {
            for (int32_t x = 0; x < table.nx(); ++x) {
                for (int32_t c = 0; c < 3; ++c) {
                    ASSERT_EQ(table.get(x, y, z, c), source_->get(x, y, z, c));
                }
            }
        }
    }
}

TEST_F(InverseTableTest, EachModeInvertsInGamutColoursAndReportsProgress) {
    struct Case {
        int32_t mode;
        double tolerance;
        double outsideLimit;  // mode 1 blends towards the mapping outside the outline
    };
    for (const Case& c : {Case{1, 2.0, 0.0}, Case{2, 2.0, 0.02}, Case{3, 2.0, 0.02}}) {
        SCOPED_TRACE(c.mode);
        const Built& built = build(smallParams(c.mode));
        ASSERT_EQ(built.inverse->errorCode(), 0);
        expectInGamutNodesReturn(*built.inverse, c.tolerance, c.outsideLimit);

        std::vector<std::string> expected;
        if (c.mode == 1) {
            for (int i = 0; i <= 25; ++i) {
                std::string line = "$";
                line += std::to_string(4 * i);
                line += '\n';
                expected.push_back(line);
            }
        }
        for (const char* line : {"$0\n", "$12\n", "$25\n", "$37\n", "$50\n", "$62\n", "$75\n",
                                 "$87\n", "$100\n", "$100\n"}) {
            expected.emplace_back(line);
        }
        EXPECT_EQ(built.progress, expected);
    }
}

TEST_F(InverseTableTest, ModeTwoKeepsTheBetterOfNodeAndRefinement) {
    const auto& inverse = build(smallParams(2)).inverse;
    ASSERT_EQ(inverse->errorCode(), 0);
    const Grid3D& raw = inverse->rawTable();
    const Grid3D& lab = inverse->labTable();
    for (int32_t z = 0; z < raw.nz(); z += 2) {
        for (int32_t y = 0; y < raw.ny(); y += 2) {
            for (int32_t x = 0; x < raw.nx(); ++x) {
                const ColourTriple target = {raw.nodeCoordinate(x, 0),
                                             raw.nodeCoordinate(y, 1) - 128.0,
                                             raw.nodeCoordinate(z, 2) - 128.0};
                // No node of the printer table is closer than the answer.
                ColourTriple reached;
                const ColourTriple device = deviceAt(raw, x, y, z);
                lab.interpolate(device.data(), reached.data());
                double nearest = 1e9;
                for (int32_t k = 0; k < lab.nz(); ++k) {
                    for (int32_t j = 0; j < lab.ny(); ++j) {
                        for (int32_t i = 0; i < lab.nx(); ++i) {
                            nearest = std::min(
                                nearest, deltaE(target, {lab.get(i, j, k, 0), lab.get(i, j, k, 1),
                                                         lab.get(i, j, k, 2)}));
                        }
                    }
                }
                EXPECT_LE(deltaE(target, reached), nearest + 1e-9);
            }
        }
    }
}

TEST_F(InverseTableTest, ModeOneSendsTheNeutralColumnAlongTheGreyAxis) {
    const auto& inverse = build(smallParams(1)).inverse;
    ASSERT_EQ(inverse->errorCode(), 0);
    const int32_t c = inverse->centreIndex();
    const Grid3D& raw = inverse->rawTable();
    for (int32_t x = 0; x < raw.nx(); ++x) {
        const double lightness = raw.nodeCoordinate(x, 0);
        EXPECT_DOUBLE_EQ(raw.get(x, c, c, 0), 1.0 - inverse->greyAxis().greyC(lightness));
        EXPECT_DOUBLE_EQ(raw.get(x, c, c, 1), 1.0 - inverse->greyAxis().greyM(lightness));
        EXPECT_DOUBLE_EQ(raw.get(x, c, c, 2), 1.0 - inverse->greyAxis().greyY(lightness));
    }
    // Far outside the gamut the mapped values are boundary colours of the
    // printer: device values within the cube, at least one channel at an end
    // (the mapping table is smoothed, which pulls it off the faces a little).
    int32_t mapped = 0;
    double largestOffFace = 0.0;
    for (int32_t z = 0; z < raw.nz(); ++z) {
        for (int32_t y = 0; y < raw.ny(); ++y) {
            for (int32_t x = 1; x < raw.nx() - 1; ++x) {
                if (inverse->outsideTable().get(x, y, z, 0) <= 0.1) {
                    continue;
                }
                const ColourTriple d = deviceAt(raw, x, y, z);
                for (double v : d) {
                    EXPECT_GE(v, -1e-9);
                    EXPECT_LE(v, 1.0 + 1e-9);
                }
                const double offFace = distanceToCubeFace(d);
                EXPECT_LT(offFace, 0.04) << "node " << x << " " << y << " " << z;
                largestOffFace = std::max(largestOffFace, offFace);
                ++mapped;
            }
        }
    }
    EXPECT_GT(mapped, 0);
    std::printf(
        "mode 1, %d mapped nodes: largest distance of a device value from the cube's "
        "faces %.4f\n",
        mapped, largestOffFace);
}

// With every lightness weight 1 the mapping's distance is plain CIELAB
// distance, so a colour far outside must print as (nearly) the boundary
// colour nearest to it. Checked on rays from the neutral column along a*, b*
// and the diagonals, for targets inside the working RGB space (which mode 1
// clips to first), against the printer's cube faces sampled finely.
TEST_F(InverseTableTest, ModeOneMapsFarColoursToTheNearestBoundaryColour) {
    ProfileParams params = smallParams(1);
    params.weightLight = 0;
    params.weightMid = 0;
    params.weightShadow = 0;
    const auto& inverse = build(params).inverse;
    ASSERT_EQ(inverse->errorCode(), 0);
    LabRgbTransforms working;
    ASSERT_TRUE(working.openWorkingSpace());

    constexpr int32_t kFaceSteps = 40;
    std::vector<ColourTriple> boundary;
    for (int32_t i = 0; i <= kFaceSteps; ++i) {
        for (int32_t j = 0; j <= kFaceSteps; ++j) {
            for (int32_t face = 0; face < 6; ++face) {
                double d[3];
                d[face % 3] = face < 3 ? 0.0 : 1.0;
                d[(face + 1) % 3] = static_cast<double>(i) / kFaceSteps;
                d[(face + 2) % 3] = static_cast<double>(j) / kFaceSteps;
                boundary.push_back(printer_->lab(d));
            }
        }
    }

    const Grid3D& raw = inverse->rawTable();
    const int32_t c = inverse->centreIndex();
    int32_t checked = 0;
    double excessSum = 0.0;
    double excessMax = 0.0;
    for (int32_t z = 0; z < raw.nz(); ++z) {
        for (int32_t y = 0; y < raw.ny(); ++y) {
            const bool onRay = y == c || z == c || y - c == z - c || y - c == c - z;
            for (int32_t x = 1; x < raw.nx() - 1 && onRay; ++x) {
                if (inverse->outsideTable().get(x, y, z, 0) <= 0.1) {
                    continue;
                }
                const ColourTriple target = {raw.nodeCoordinate(x, 0),
                                             raw.nodeCoordinate(y, 1) - 128.0,
                                             raw.nodeCoordinate(z, 2) - 128.0};
                double rgb[3];
                ColourTriple back;
                working.labToRgb(target.data(), rgb, 1);
                working.rgbToLab(rgb, back.data(), 1);
                if (deltaE(target, back) > 0.5) {
                    continue;
                }
                double nearest = 1e9;
                for (const ColourTriple& b : boundary) {
                    nearest = std::min(nearest, deltaE(target, b));
                }
                const ColourTriple d = deviceAt(raw, x, y, z);
                const double excess = deltaE(target, printer_->lab(d.data())) - nearest;
                EXPECT_LT(excess, 5.0) << "node " << x << " " << y << " " << z;
                EXPECT_LT(distanceToCubeFace(d), 0.02) << "node " << x << " " << y << " " << z;
                excessSum += excess;
                excessMax = std::max(excessMax, excess);
                ++checked;
            }
        }
    }
    ASSERT_GE(checked, 20);
    EXPECT_LT(excessSum / checked, 1.0);
    std::printf(
        "mode 1, %d far colours on the rays: printed dE76 beyond the nearest boundary "
        "colour mean %.2f, max %.2f\n",
        checked, excessSum / checked, excessMax);
}

TEST_F(InverseTableTest, BlackPointCompensationAndChromaBoost) {
    for (int32_t interpolation : {0, 1, 2}) {
        SCOPED_TRACE(interpolation);
        ProfileParams params = smallParams(2);
        params.interpolation = interpolation;
        const auto& inverse = build(params).inverse;
        ASSERT_EQ(inverse->errorCode(), 0);
        const int32_t c = inverse->centreIndex();
        const Grid3D& raw = inverse->rawTable();
        const ColourTriple black = inverse->blackXyz();
        EXPECT_NEAR(xyzToLabD50(black)[0], inverse->blackL(), 1e-9);
        EXPECT_GT(inverse->blackL(), 0.0);
        for (int32_t ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(inverse->compensatedTable().get(0, c, c, ch), inverse->blackDevice()[ch]);
            EXPECT_EQ(inverse->saturatedTable().get(0, c, c, ch), inverse->blackDevice()[ch]);
        }
        // Hand-computed lookups: the node's colour scaled towards the black
        // point in XYZ, the saturated one after a 9 % chroma boost.
        const InterpolationMethod method = inverse->interpolation();
        const int32_t nodes[][3] = {{4, 2, 6}, {8, 0, 8}, {2, c, c}, {6, 7, 1}};
        for (const auto& n : nodes) {
            for (const double boost : {1.0, 1.09}) {
                const double l = raw.nodeCoordinate(n[0], 0);
                const double a =
                    std::clamp((raw.nodeCoordinate(n[1], 1) - 128.0) * boost, -128.0, 128.0);
                const double b =
                    std::clamp((raw.nodeCoordinate(n[2], 2) - 128.0) * boost, -128.0, 128.0);
                const cmsCIELab lab = {l, a, b};
                cmsCIEXYZ xyz;
                cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
                xyz.X = xyz.X * (0.9642 - black[0]) / 0.9642 + black[0];
                xyz.Y = xyz.Y * (1.0 - black[1]) + black[1];
                xyz.Z = xyz.Z * (0.8249 - black[2]) / 0.8249 + black[2];
                cmsCIELab moved;
                cmsXYZ2Lab(cmsD50_XYZ(), &moved, &xyz);
                if (n[1] == c && n[2] == c) {
                    moved.a = 0.0;
                    moved.b = 0.0;
                }
                double point[3] = {moved.L, moved.a + 128.0, moved.b + 128.0};
                double expected[3] = {0.0, 0.0, 0.0};
                raw.evaluate(point, expected, method);
                const Grid3D& table =
                    boost == 1.0 ? inverse->compensatedTable() : inverse->saturatedTable();
                for (int32_t ch = 0; ch < 3; ++ch) {
                    EXPECT_NEAR(table.get(n[0], n[1], n[2], ch), expected[ch], 1e-6);
                }
            }
        }
        // Saturated corners move beyond the table; every value stays a number.
        for (const Grid3D* table : {&inverse->compensatedTable(), &inverse->saturatedTable()}) {
            for (int32_t z = 0; z < table->nz(); ++z) {
                for (int32_t y = 0; y < table->ny(); ++y) {
                    for (int32_t x = 0; x < table->nx(); ++x) {
                        for (int32_t ch = 0; ch < 3; ++ch) {
                            ASSERT_TRUE(std::isfinite(table->get(x, y, z, ch)));
                        }
                    }
                }
            }
        }
    }
}

TEST_F(InverseTableTest, OpenShadowsSpaceTheNeutralColumnEvenly) {
    ProfileParams params = smallParams(2);
    params.openShadows = 1;
    const auto& inverse = build(params).inverse;
    ASSERT_EQ(inverse->errorCode(), 0);
    const int32_t c = inverse->centreIndex();
    const int32_t last = inverse->gridSize() - 1;
    for (int32_t g = 1; g < last; ++g) {
        const double wanted = inverse->blackL() + g * inverse->lightRange() / last;
        for (const Grid3D* table : {&inverse->compensatedTable(), &inverse->saturatedTable()}) {
            const ColourTriple device = deviceAt(*table, g, c, c);
            EXPECT_NEAR(inverse->labTable().interpolateChannel(device.data(), 0), wanted, 1.5)
                << "row " << g;
        }
        // Both tables carry the same respaced rows.
        for (int32_t ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(inverse->compensatedTable().get(g, 3, 5, ch),
                      inverse->saturatedTable().get(g, 3, 5, ch));
        }
    }
}

TEST_F(InverseTableTest, FailuresReportTheirCode) {
    // A table without any colour spread has no gamut.
    Grid3D flat;
    ASSERT_TRUE(flat.resize(9, 9, 9, 3, 1.0, 1.0, 1.0));
    for (int32_t z = 0; z < 9; ++z) {
        for (int32_t y = 0; y < 9; ++y) {
            for (int32_t x = 0; x < 9; ++x) {
                flat.set(x, y, z, 0, 50.0);
                flat.set(x, y, z, 1, 0.0);
                flat.set(x, y, z, 2, 0.0);
            }
        }
    }
    const Grid3D unready;
    for (const Grid3D* table : {static_cast<const Grid3D*>(&flat), &unready}) {
        ProgressCapture progress;
        auto inverse = buildInverseTable(*table, kD50White, smallParams(1), progress.file());
        EXPECT_EQ(inverse->errorCode(), InverseTable::kGamutFailed);
        EXPECT_TRUE(progress.lines().empty());
    }
}

TEST(HueCorrectionTable, KeepsLightnessAndChromaAndTurnsHues) {
    Grid3D table;
    ASSERT_TRUE(buildHueCorrectionTable(table));
    ASSERT_EQ(table.nx(), 51);
    for (int32_t k = 0; k < 51; k += 5) {
        for (int32_t j = 0; j < 51; j += 5) {
            for (int32_t i = 1; i < 51; i += 7) {
                const double a = 5.12 * j - 128.0;
                const double b = 5.12 * k - 128.0;
                EXPECT_NEAR(table.get(i, j, k, 0), 2.0 * i, 1e-9);
                EXPECT_NEAR(std::hypot(table.get(i, j, k, 1), table.get(i, j, k, 2)),
                            std::hypot(a, b), 1e-6);
            }
        }
    }
    // CIECAM02 puts unique blue near 237.5 degrees where CIELAB's hue of the
    // same colour is near 270; a yellow of CIELAB hue 90 stays close to it.
    const auto hueOf = [&](double l, double a, double b) {
        const double point[3] = {l, a + 128.0, b + 128.0};
        double out[3];
        table.interpolate(point, out);
        return hueAngle(out[1], out[2]) * 180.0 / M_PI;
    };
    EXPECT_NEAR(hueOf(40.0, 0.0, 64.0), 95.0, 10.0);
    EXPECT_LT(hueOf(40.0, 10.24, -64.0), 260.0);
}

TEST(LabRgbTransforms, ClipsToTheRgbGamut) {
    for (const bool working : {true, false}) {
        LabRgbTransforms transforms;
        ASSERT_TRUE(working ? transforms.openWorkingSpace() : transforms.openSrgb());
        const double lab[] = {50.0, 10.0, -10.0, 60.0, -90.0, 40.0, 100.0, 0.0, 0.0};
        double rgb[9];
        double back[9];
        transforms.labToRgb(lab, rgb, 3);
        transforms.rgbToLab(rgb, back, 3);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(back[c], lab[c], 0.01);   // in both gamuts
            EXPECT_NEAR(rgb[6 + c], 1.0, 0.001);  // white
        }
        // Strong green: beyond sRGB, inside the wide working space.
        const double moved = std::hypot(back[4] - lab[4], back[5] - lab[5]);
        if (working) {
            EXPECT_LT(moved, 0.01);
        } else {
            EXPECT_GT(moved, 20.0);
            for (int32_t c = 3; c < 6; ++c) {
                EXPECT_GE(rgb[c], 0.0);
                EXPECT_LE(rgb[c], 1.0);
            }
        }
        // Far beyond both: clipped into the cube.
        const double outside[3] = {95.0, 0.0, -100.0};
        double clipped[3];
        double returned[3];
        transforms.labToRgb(outside, clipped, 1);
        transforms.rgbToLab(clipped, returned, 1);
        EXPECT_GT(returned[2] - outside[2], 10.0);
    }
}

}  // namespace

}  // namespace gamutforge
