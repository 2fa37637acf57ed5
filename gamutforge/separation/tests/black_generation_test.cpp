#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/colour_arithmetic.h"
#include "gamutforge/nearest_code.h"
#include "separation/three_to_four_transform.h"
#include "separation_test_models.h"
#include "transform_file_reader.h"
#include "trial_gamuts.h"

namespace gamutforge {

namespace {

namespace fs = std::filesystem;

double chroma(const double lab[3]) {
    return std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
}

// One separation of the ghostscript default CMYK profile with every parameter
// estimated, shared by the tests below (a build takes a while).
class DefaultCmykSeparation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        model_ = new Grid4D();
        transform_ = new ThreeToFourTransform();
        ASSERT_TRUE(sampleCmykProfileModel(*model_, 9, kDefaultCmyk));
        ASSERT_TRUE(transform_->configureTransform(*model_, SeparationParams{}, false));
        built_ = transform_->buildSeparation();
        dir_ =
            new fs::path(fs::temp_directory_path() / ("gf_blackgen_" + std::to_string(::getpid())));
        fs::create_directories(*dir_);
        path_ = new std::string((*dir_ / "printer.3x4.icm").string());
        written_ = built_ && transform_->writeTransformFile(*path_);
        file_ = new SeparationFile();
        read_ = written_ && readSeparationFile(*path_, *file_);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete file_;
        delete path_;
        delete dir_;
        delete transform_;
        delete model_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_);
        ASSERT_TRUE(written_);
        ASSERT_TRUE(read_);
    }

    static Grid4D* model_;
    static ThreeToFourTransform* transform_;
    static bool built_;
    static bool written_;
    static bool read_;
    static fs::path* dir_;
    static std::string* path_;
    static SeparationFile* file_;
};

Grid4D* DefaultCmykSeparation::model_ = nullptr;
ThreeToFourTransform* DefaultCmykSeparation::transform_ = nullptr;
bool DefaultCmykSeparation::built_ = false;
bool DefaultCmykSeparation::written_ = false;
bool DefaultCmykSeparation::read_ = false;
fs::path* DefaultCmykSeparation::dir_ = nullptr;
std::string* DefaultCmykSeparation::path_ = nullptr;
SeparationFile* DefaultCmykSeparation::file_ = nullptr;

TEST_F(DefaultCmykSeparation, EstimatedParametersHangTogether) {
    const SeparationParams& e = transform_->effectiveParams();
    EXPECT_GE(e.inkLimit, 2.0);
    EXPECT_LE(e.inkLimit, 4.0);
    EXPECT_GT(e.maxK, 0.5);
    EXPECT_LE(e.maxK, 1.0);
    EXPECT_GE(e.gcr, 0.0);
    EXPECT_LE(e.gcr, 1.0);
    EXPECT_EQ(e.kLength, std::min(1.0, 0.7 * e.gcr + 0.55));
    EXPECT_EQ(e.kOptimize, std::min(0.75, 0.5 * e.gcr + 0.5));
    EXPECT_EQ(e.chromaTolerance, 0.05);
    EXPECT_EQ(transform_->estimatedBlackPoint()[3], e.maxK);
    // The estimated black point is a neutral of the profile itself.
    const InkValues ink = transform_->estimatedBlackPoint();
    double lab[3];
    ASSERT_TRUE(profileLab(kDefaultCmyk, ink.data(), lab));
    EXPECT_LT(chroma(lab), 1.5);
    std::printf("estimated: ink limit %.3f maxK %.2f gcr %.3f kLength %.3f kOptimize %.3f\n",
                e.inkLimit, e.maxK, e.gcr, e.kLength, e.kOptimize);
}

TEST_F(DefaultCmykSeparation, BlackPointIsADarkNeutral) {
    const InkValues black = transform_->blackPoint();
    EXPECT_EQ(black[3], transform_->outputParams().maxK);
    double lab[3];
    ASSERT_TRUE(profileLab(kDefaultCmyk, black.data(), lab));
    EXPECT_LT(chroma(lab), 1.5);
    EXPECT_NEAR(lab[0], 100.0 - 100.0 * transform_->blackDarkness(), 1.5);
    // Darker than the coloured inks can print alone.
    EXPECT_GT(transform_->blackDarkness(), transform_->maxGreyDarkness());
    std::printf(
        "black point: C %.4f M %.4f Y %.4f K %.2f, L* %.2f (profile %.2f %.2f %.2f); "
        "%lld trial gamuts built\n",
        black[0], black[1], black[2], black[3], 100.0 - 100.0 * transform_->blackDarkness(), lab[0],
        lab[1], lab[2], static_cast<long long>(transform_->trialGamutsBuilt()));
}

TEST_F(DefaultCmykSeparation, FileIsA51NodeDeviceLink) {
    EXPECT_EQ(file_->deviceClass, cmsSigLinkClass);
    EXPECT_EQ(file_->colourSpace, cmsSigRgbData);
    EXPECT_EQ(file_->pcs, cmsSigCmykData);
    EXPECT_EQ(file_->deviceKind, "dataCMYK");
    EXPECT_EQ(file_->nodes, 51u);
    EXPECT_EQ(file_->params, "data" + transform_->outputParams().formatSeparationParams());
}

TEST_F(DefaultCmykSeparation, NoNodeExceedsTheInkLimit) {
    const double limit = transform_->outputParams().inkLimit;
    double most = 0.0;
    for (std::size_t i = 0; i < file_->entries.size(); i += 4) {
        double sum = 0.0;
        for (int c = 0; c < 4; ++c) {
            sum += file_->entries[i + c] / 65535.0;
        }
        most = std::max(most, sum);
    }
    EXPECT_LE(most, limit + 2.0 / 65535.0);
}

// The black node holds the inks of the black point, the white node no ink.
TEST_F(DefaultCmykSeparation, BlackAndWhiteNodes) {
    const InkValues black = transform_->blackPoint();
    const uint16_t* b = file_->entry(0, 0, 0);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(b[c], black[c] * 65535.0, 0.5) << c;
    }
    const uint16_t* w = file_->entry(50, 50, 50);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(w[c], 0) << c;
    }
}

// Light greys print without black; black joins where its start says.
TEST_F(DefaultCmykSeparation, NoBlackOnGreysLighterThanTheStart) {
    const double start = transform_->kStart();
    const double black = transform_->blackDarkness();
    ASSERT_GT(start, 0.0);
    int withoutBlack = 0;
    for (uint32_t i = 1; i < 50; ++i) {
        const uint16_t* e = file_->entry(i, i, i);
        double ink[4];
        for (int c = 0; c < 4; ++c) {
            ink[c] = e[c] / 65535.0;
        }
        double lab[3];
        ASSERT_TRUE(profileLab(kDefaultCmyk, ink, lab));
        const double position = (100.0 - lab[0]) / 100.0 / black;
        // Black only starts after the start (one lightness step of the table
        // may blend in the first black).
        if (position < start - 0.06) {
            EXPECT_EQ(e[3], 0) << "grey " << i << " at " << position << ", start " << start;
            ++withoutBlack;
        }
        if (position > start + 0.06) {
            EXPECT_GT(e[3], 0) << "grey " << i << " at " << position << ", start " << start;
        }
    }
    EXPECT_GT(withoutBlack, 3);
}

// Every node with colour is within the ink limit; grey and black nodes hold
// the grey separation itself.
TEST_F(DefaultCmykSeparation, TableNodesFollowTheGreySeparation) {
    const Grid3D& grid = transform_->separationGrid();
    const double limit = transform_->outputParams().inkLimit;
    for (int32_t i = 0; i < 7; ++i) {
        for (int32_t j = 0; j <= 40; ++j) {
            double grey[4];
            transform_->greySeparation().evaluate(j / 40.0, grey);
            for (int32_t k = 0; k <= 40; ++k) {
                double sum = 0.0;
                for (int c = 0; c < 4; ++c) {
                    const double v = grid.get(i, j, k, c);
                    if (j == 0 || k == 0) {
                        ASSERT_EQ(v, grey[c]) << i << " " << j << " " << k << " " << c;
                    }
                    sum += v;
                }
                if (j > 0 && k > 0) {
                    ASSERT_LE(sum, limit + 1e-9) << i << " " << j << " " << k;
                }
            }
        }
    }
}

// Saturated dark colours keep their full-strength inks at full strength.
TEST_F(DefaultCmykSeparation, DarkSaturatedColourKeepsItsFullInk) {
    // Hue 0 at lightness 0.25 is (0.5, 0, 0): full magenta and yellow.
    const InkValues ink = transform_->separateHsl(0.0, 0.25, 1.0);
    const double limit = transform_->outputParams().inkLimit;
    const double sum = ink[0] + ink[1] + ink[2] + ink[3];
    if (sum < limit - 1e-9) {
        EXPECT_DOUBLE_EQ(ink[1], 1.0);
        EXPECT_DOUBLE_EQ(ink[2], 1.0);
    } else {
        EXPECT_DOUBLE_EQ(ink[1], ink[2]);
        EXPECT_GT(ink[1], ink[0]);
    }
}

// The file's nodes are the table's values at the node colours, each the
// nearest 16-bit code.
TEST_F(DefaultCmykSeparation, FileNodesAreTheRoundedTable) {
    for (uint32_t r = 0; r <= 50; r += 7) {
        for (uint32_t g = 0; g <= 50; g += 3) {
            for (uint32_t b = 0; b <= 50; ++b) {
                const InkValues ink = transform_->evaluateTransform(r / 50.0, g / 50.0, b / 50.0);
                const uint16_t* e = file_->entry(r, g, b);
                for (int c = 0; c < 4; ++c) {
                    ASSERT_TRUE(isNearestCode(e[c], ink[c]))
                        << r << " " << g << " " << b << " " << c << ": " << e[c];
                }
            }
        }
    }
}

// Loading samples the link at the table's HSL nodes: each value must lie
// within the file entries of the RGB cell around the node, and on greys
// that sit on a link node it must be that node's entry.
TEST_F(DefaultCmykSeparation, WriteThenLoadReproducesTheTable) {
    ThreeToFourTransform loaded;
    ASSERT_TRUE(loaded.loadTransformFile(*path_));
    EXPECT_FALSE(loaded.isRgbPrinter());
    EXPECT_EQ(loaded.outputParams().formatSeparationParams(),
              transform_->outputParams().formatSeparationParams());
    const Grid3D& original = transform_->separationGrid();
    const Grid3D& reloaded = loaded.separationGrid();
    const double slack = 1e-6;
    for (int32_t i = 0; i < 7; ++i) {
        for (int32_t j = 0; j <= 40; ++j) {
            for (int32_t k = 0; k <= 40; ++k) {
                const ColourTriple rgb = hslToRgb({i / 6.0, j / 40.0, k / 40.0});
                // The link rounds its input to 16 bits, so a colour on a cell
                // face may be read from the cell beside it.
                uint32_t lo[3];
                uint32_t hi[3];
                for (int a = 0; a < 3; ++a) {
                    lo[a] = static_cast<uint32_t>(std::max(0.0, std::floor(rgb[a] * 50.0 - 0.01)));
                    hi[a] = static_cast<uint32_t>(std::min(50.0, std::ceil(rgb[a] * 50.0 + 0.01)));
                }
                for (int c = 0; c < 4; ++c) {
                    double least = 1.0;
                    double most = 0.0;
                    for (uint32_t r = lo[0]; r <= hi[0]; ++r) {
                        for (uint32_t g = lo[1]; g <= hi[1]; ++g) {
                            for (uint32_t b = lo[2]; b <= hi[2]; ++b) {
                                const double v = file_->entry(r, g, b)[c] / 65535.0;
                                least = std::min(least, v);
                                most = std::max(most, v);
                            }
                        }
                    }
                    const double v = reloaded.get(i, j, k, c);
                    ASSERT_GE(v, least - slack) << i << " " << j << " " << k << " " << c;
                    ASSERT_LE(v, most + slack) << i << " " << j << " " << k << " " << c;
                    if (k == 0 && j % 8 == 0) {
                        EXPECT_NEAR(v, original.get(i, j, k, c), 0.5 / 65535.0 + slack);
                    }
                }
            }
        }
    }
}

// The trial cache changes the time, not the result: a build whose every
// trial is made afresh ends in the same doubles.
TEST_F(DefaultCmykSeparation, FreshTrialsGiveTheSameSeparation) {
    ThreeToFourTransform fresh;
    fresh.setTrialCaching(false);
    ASSERT_TRUE(fresh.configureTransform(*model_, SeparationParams{}, false));
    ASSERT_TRUE(fresh.buildSeparation());
    EXPECT_GT(fresh.trialGamutsBuilt(), transform_->trialGamutsBuilt());
    const SeparationParams& a = fresh.outputParams();
    const SeparationParams& b = transform_->outputParams();
    EXPECT_EQ(a.inkLimit, b.inkLimit);
    EXPECT_EQ(a.gcr, b.gcr);
    EXPECT_EQ(a.maxK, b.maxK);
    EXPECT_EQ(a.chromaTolerance, b.chromaTolerance);
    EXPECT_EQ(fresh.blackPoint(), transform_->blackPoint());
    EXPECT_EQ(fresh.blackDarkness(), transform_->blackDarkness());
    EXPECT_EQ(fresh.kStart(), transform_->kStart());
    EXPECT_EQ(fresh.familySelector(), transform_->familySelector());
    const Grid3D& x = fresh.separationGrid();
    const Grid3D& y = transform_->separationGrid();
    int differing = 0;
    for (int32_t i = 0; i < 7; ++i) {
        for (int32_t j = 0; j <= 40; ++j) {
            for (int32_t k = 0; k <= 40; ++k) {
                for (int c = 0; c < 4; ++c) {
                    differing += x.get(i, j, k, c) != y.get(i, j, k, c);
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// A second trial with the same settings, at the same or another tolerance,
// answers exactly as a fresh build does.
TEST(TrialGamuts, CachedAnswersEqualFreshBuilds) {
    Grid4D model;
    ASSERT_TRUE(sampleCmykProfileModel(model, 7, kDefaultCmyk));
    TrialGamuts cached(model);
    TrialGamuts plain(model);
    plain.setCaching(false);
    const TrialSettings settings[] = {{3.0, 0.9, 0, 0}, {2.2, 0.6, 1, 0}};
    const double tolerances[] = {0.5, 3.0, 0.5, 0.05, 9.6, 3.0, 1.2};
    int compared = 0;
    int64_t builtInFirstRound = 0;
    for (int round = 0; round < 2; ++round) {
        for (const TrialSettings& s : settings) {
            for (double t : tolerances) {
                NeutralEnds a;
                NeutralEnds b;
                const bool okA = cached.neutralEnds(s, t, a);
                const bool okB = plain.neutralEnds(s, t, b);
                ASSERT_EQ(okA, okB);
                if (!okA) {
                    continue;
                }
                ++compared;
                EXPECT_EQ(a.neutralFraction, b.neutralFraction) << t;
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(a.blackEnd.device[i], b.blackEnd.device[i]);
                    EXPECT_EQ(a.blackEnd.lab[i], b.blackEnd.lab[i]);
                    EXPECT_EQ(a.whiteEnd.device[i], b.whiteEnd.device[i]);
                    EXPECT_EQ(a.whiteEnd.lab[i], b.whiteEnd.lab[i]);
                }
                if (round == 1) {
                    continue;
                }
                const GreyAxis* axisA = cached.greyAxis(s, t);
                const GreyAxis* axisB = plain.greyAxis(s, t);
                ASSERT_NE(axisA, nullptr);
                ASSERT_NE(axisB, nullptr);
                EXPECT_EQ(axisA->greyC(40.0), axisB->greyC(40.0));
                EXPECT_EQ(axisA->greyY(60.0), axisB->greyY(60.0));
            }
        }
        if (round == 0) {
            builtInFirstRound = cached.gamutsBuilt();
        }
    }
    EXPECT_GT(compared, 20);
    // Everything the second round asked had been seen.
    EXPECT_EQ(cached.gamutsBuilt(), builtInFirstRound);
    EXPECT_GT(plain.gamutsBuilt(), builtInFirstRound);
}

// Ink limits worked out by hand on models whose grey and black behave simply.
TEST(EstimateInkLimit, HandWorkedModels) {
    struct Case {
        const char* name;
        double (*lightness)(double, double, double, double);
        double expected;
    };
    const Case cases[] = {
        // Colour darkens down to 70 %, black down to 90 % and then bronzes:
        // black 85 % plus 70 % colour is the first level darker than full
        // black with its best colour: (3 x 70 + 85) / 100 + 0.1.
        {"bronzing black",
         [](double c, double m, double y, double k) {
             const double v = (c + m + y) / 3.0;
             return 100.0 - 30.0 * std::min(v, 0.7) + 10.0 * std::max(v - 0.7, 0.0) - 52.0 * k +
                    80.0 * std::max(k - 0.9, 0.0);
         },
         3.05},
        // Colour adds nothing: 1.1 is raised to the floor of 2.
        {"colour without effect", [](double, double, double, double k) { return 100.0 - 50.0 * k; },
         2.0},
        // Colour always darkens, black adds nothing: 4.1 is capped at 4.
        {"black without effect",
         [](double c, double m, double y, double) { return 100.0 - 20.0 * (c + m + y); }, 4.0},
    };
    for (const Case& c : cases) {
        Grid4D model;
        syntheticModel(model, 11, c.lightness);
        ThreeToFourTransform t;
        SeparationParams complete;
        complete.inkLimit = 3.0;
        complete.gcr = complete.kOptimize = complete.kLength = complete.maxK = 0.0;
        ASSERT_TRUE(t.configureTransform(model, complete, false));
        EXPECT_NEAR(t.estimateInkLimit(), c.expected, 1e-12) << c.name;
    }
}

}  // namespace

namespace {

// A band of black amounts whose trial gamuts do not build (every colour the
// same) leaves those grey levels out, and only those: the lighter levels
// must still find their gcr and keep their points.
TEST(BlackGeneration, LevelWithoutNeutralDropsOnlyItself) {
    Grid4D model;
    ASSERT_TRUE(sampleCmykProfileModel(model, 9, kDefaultCmyk));
    for (int32_t k : {5, 6}) {
        for (int32_t c = 0; c < 9; ++c) {
            for (int32_t m = 0; m < 9; ++m) {
                for (int32_t y = 0; y < 9; ++y) {
                    const double flat[3] = {30.0, 0.0, 0.0};
                    for (int32_t ch = 0; ch < 3; ++ch) {
                        model.set(c, m, y, k, ch, flat[ch]);
                    }
                }
            }
        }
    }
    SeparationParams given;
    given.inkLimit = 2.4;
    given.gcr = 0.2;
    given.kOptimize = 0.5;
    given.kLength = 0.8;
    given.maxK = 1.0;
    given.chromaTolerance = 0.2;
    given.smoothing = 0;
    given.interpolation = 0;
    ThreeToFourTransform t;
    ASSERT_TRUE(t.configureTransform(model, given, false));
    ASSERT_TRUE(t.buildSeparation());
    const MultiCurve& grey = t.greySeparation();
    // 39 grey levels between black and white, a few of them in the band.
    EXPECT_LT(grey.lastKnot(), 40);
    EXPECT_GE(grey.lastKnot(), 34);
    // The level next to white is a light grey with little ink.
    const int32_t light = grey.lastKnot() - 1;
    EXPECT_LT(grey.value(light, 0) + grey.value(light, 1) + grey.value(light, 2), 0.1);
    EXPECT_LT(grey.value(light, 3), 0.1);
}

}  // namespace

}  // namespace gamutforge
