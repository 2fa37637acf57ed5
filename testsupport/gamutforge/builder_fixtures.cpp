// Fixtures of the profile writers' tests: parameter records, transforms, grids, small profiles.
#include "gamutforge/builder_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/lcms_handles.h"
#include "base/private_tags.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

cmsColorSpaceSignature spaceOf(int32_t channels) {
    switch (channels) {
        case 3:
            return cmsSigRgbData;
        case 4:
            return cmsSigCmykData;
        case 6:
            return cmsSig6colorData;
        case 15:
            return cmsSigMCHFData;
        default:
            return cmsSigMCH2Data;
    }
}

StageHandle curveStage(int32_t channels, double gamma) {
    std::vector<cmsToneCurve*> curves(static_cast<std::size_t>(channels));
    for (auto& curve : curves) {
        curve = cmsBuildGamma(nullptr, gamma);
    }
    StageHandle stage(
        cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(channels), curves.data()));
    for (auto* curve : curves) {
        cmsFreeToneCurve(curve);
    }
    return stage;
}

// Curves, a 5-node CLUT filled by `node` (node inputs 0..1 to 16-bit
// outputs), curves.
template <typename Node>
PipelineHandle sampledPipeline(int32_t inputs, int32_t outputs, double inputGamma, Node node) {
    PipelineHandle lut(cmsPipelineAlloc(nullptr, static_cast<cmsUInt32Number>(inputs),
                                        static_cast<cmsUInt32Number>(outputs)));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 5, static_cast<cmsUInt32Number>(inputs),
                                            static_cast<cmsUInt32Number>(outputs), nullptr);
    if (!lut || clut == nullptr) {
        return nullptr;
    }
    auto sampler = [](const cmsUInt16Number in[], cmsUInt16Number out[],
                      void* cargo) -> cmsInt32Number {
        double x[cmsMAXCHANNELS] = {};
        for (int i = 0; i < cmsMAXCHANNELS - 1; ++i) {
            x[i] = in[i] / 65535.0;
        }
        (*static_cast<Node*>(cargo))(x, out);
        return 1;
    };
    if (!cmsStageSampleCLut16bit(clut, sampler, &node, 0)) {
        cmsStageFree(clut);
        return nullptr;
    }
    cmsPipelineInsertStage(lut.get(), cmsAT_BEGIN, curveStage(inputs, inputGamma).release());
    cmsPipelineInsertStage(lut.get(), cmsAT_END, clut);
    cmsPipelineInsertStage(lut.get(), cmsAT_END, curveStage(outputs, 1.0).release());
    return lut;
}

// Absorption of X, Y, Z per unit of each of the six inks.
constexpr double kAbsorption[6][3] = {
    {0.70, 0.45, 0.15}, {0.35, 0.75, 0.30}, {0.05, 0.10, 0.85},
    {0.90, 0.90, 0.90}, {0.30, 0.18, 0.06}, {0.14, 0.30, 0.12},
};
constexpr cmsCIEXYZ kMcPaper = {0.93, 0.965, 0.80};

void mcLabEncoded(const double inks[6], cmsUInt16Number out[3]) {
    double xyz[3] = {kMcPaper.X, kMcPaper.Y, kMcPaper.Z};
    for (int i = 0; i < 6; ++i) {
        for (int m = 0; m < 3; ++m) {
            xyz[m] *= 1.0 - kAbsorption[i][m] * inks[i];
        }
    }
    const cmsCIEXYZ value = {xyz[0], xyz[1], xyz[2]};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &value);
    cmsFloat2LabEncoded(out, &lab);
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& tag) {
    path_ = fs::path(testing::TempDir()) / (tag + "-" + std::to_string(getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

bool makePlainTransform(ThreeToFourTransform& transform, bool isRgb) {
    constexpr int32_t n = 3;
    Grid4D model;
    if (!model.resize(n, n, n, n, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = 0; k < n; ++k) {
                for (int32_t l = 0; l < n; ++l) {
                    const double ink = (i + j + k) / (n - 1.0);
                    model.set(i, j, k, l, 0, 100.0 - 25.0 * ink - 20.0 * l / (n - 1.0));
                    model.set(i, j, k, l, 1, 0.0);
                    model.set(i, j, k, l, 2, 0.0);
                }
            }
        }
    }
    SeparationParams params;
    params.inkLimit = 3.0;
    params.gcr = params.kOptimize = params.kLength = params.maxK = 0.0;
    return transform.configureTransform(model, params, isRgb) && transform.buildSeparation();
}

double fixtureDevice(double lightness, double a, double b, int32_t c) {
    const double base = 0.05 + 0.9 * lightness / 100.0;
    switch (c) {
        case 0:
            return clamp01(base - a / 600.0 + b / 1200.0);
        case 1:
            return clamp01(base + a / 500.0);
        default:
            return clamp01(base - b / 500.0);
    }
}

InverseFixture::InverseFixture(int32_t n) {
    raw.resize(n, n, n, 3, 100.0, 256.0, 256.0);
    compensated.resize(n, n, n, 3, 100.0, 256.0, 256.0);
    saturated.resize(n, n, n, 3, 100.0, 256.0, 256.0);
    outside.resize(n, n, n, 1, 100.0, 256.0, 256.0);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = 0; k < n; ++k) {
                const double l = raw.nodeCoordinate(i, 0);
                const double a = raw.nodeCoordinate(j, 1) - 128.0;
                const double b = raw.nodeCoordinate(k, 2) - 128.0;
                for (int32_t c = 0; c < 3; ++c) {
                    const double v = fixtureDevice(l, a, b, c);
                    raw.set(i, j, k, c, v);
                    compensated.set(i, j, k, c, 0.98 * v + 0.01);
                    saturated.set(i, j, k, c, v);
                }
                outside.set(i, j, k, 0, clamp01(std::hypot(a, b) / 181.0));
            }
        }
    }
}

void fixturePrinterLab(double c, double m, double y, double k, double lab[3]) {
    lab[0] = 96.0 - 25.0 * c - 30.0 * m - 10.0 * y - 40.0 * k + 15.0 * c * m * y * k;
    lab[1] = 0.5 + 60.0 * m - 30.0 * c - 5.0 * y;
    lab[2] = -2.0 + 70.0 * y - 40.0 * c - 10.0 * m;
}

void fillPrinterGrid(Grid4D& grid, int32_t n, int32_t nw, bool deviceAxes) {
    grid.resize(n, n, n, nw, 3, 1.0, 1.0, 1.0, 1.0);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = 0; k < n; ++k) {
                for (int32_t l = 0; l < nw; ++l) {
                    double x = grid.nodeCoordinate(i, 0);
                    double y = grid.nodeCoordinate(j, 1);
                    double z = grid.nodeCoordinate(k, 2);
                    double w = nw == 2 ? 0.0 : grid.nodeCoordinate(l, 3);
                    if (deviceAxes) {
                        x = 1.0 - x;
                        y = 1.0 - y;
                        z = 1.0 - z;
                        w = 0.0;
                    }
                    double lab[3];
                    fixturePrinterLab(x, y, z, w, lab);
                    for (int32_t ch = 0; ch < 3; ++ch) {
                        grid.set(i, j, k, l, ch, lab[ch]);
                    }
                }
            }
        }
    }
}

bool writeMcInputProfile(const std::string& path, const McInputOptions& options) {
    const ProfileHandle profile(cmsCreateProfilePlaceholder(nullptr));
    if (!profile) {
        return false;
    }
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
    cmsSetColorSpace(profile.get(), cmsSig6colorData);
    cmsSetPCS(profile.get(), cmsSigLabData);
    PipelineHandle lut = sampledPipeline(
        6, 3, 0.8, [](const double* x, cmsUInt16Number* out) { mcLabEncoded(x, out); });
    if (!lut) {
        return false;
    }
    if (options.matrixStage) {
        static const cmsFloat64Number kMatrix[9] = {1.0, 0.02, 0.0, 0.0, 0.98, 0.0, 0.0, 0.0, 1.0};
        static const cmsFloat64Number kOffset[3] = {0.0, 0.0, 0.0};
        // The full form lcms2 writes: curves, CLUT, curves, matrix, curves.
        cmsPipelineInsertStage(lut.get(), cmsAT_END,
                               cmsStageAllocMatrix(nullptr, 3, 3, kMatrix, kOffset));
        cmsPipelineInsertStage(lut.get(), cmsAT_END, curveStage(3, 1.0).release());
    }
    if (!cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, &kMcPaper) ||
        !cmsWriteTag(profile.get(), cmsSigAToB1Tag, lut.get())) {
        return false;
    }
    if (options.colorantTable) {
        cmsNAMEDCOLORLIST* list = cmsAllocNamedColorList(nullptr, 6, 6, "", "");
        static const char* const kNames[6] = {"Cyan",  "Magenta",    "Yellow",
                                              "Black", "Light Cyan", "Light Magenta"};
        bool ok = list != nullptr;
        for (int i = 0; ok && i < 6; ++i) {
            double inks[6] = {};
            inks[i] = 1.0;
            cmsUInt16Number pcs[3];
            mcLabEncoded(inks, pcs);
            cmsUInt16Number colorant[cmsMAXCHANNELS] = {};
            ok = cmsAppendNamedColor(list, kNames[i], pcs, colorant);
        }
        ok = ok && cmsWriteTag(profile.get(), cmsSigColorantTableTag, list);
        if (list != nullptr) {
            cmsFreeNamedColorList(list);
        }
        if (!ok) {
            return false;
        }
    }
    return cmsSaveProfileToFile(profile.get(), path.c_str());
}

bool writeLinkProfile(const std::string& path, int32_t inputs, int32_t outputs) {
    const ProfileHandle profile(cmsCreateProfilePlaceholder(nullptr));
    if (!profile) {
        return false;
    }
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigLinkClass);
    cmsSetColorSpace(profile.get(), spaceOf(inputs));
    cmsSetPCS(profile.get(), spaceOf(outputs));
    const PipelineHandle lut = sampledPipeline(
        inputs, outputs, 1.0, [inputs, outputs](const double* x, cmsUInt16Number* out) {
            for (int32_t o = 0; o < outputs; ++o) {
                const double v = x[o % inputs];
                double ink = v * (0.5 + 0.5 * o / outputs);
                if (outputs == 6 && (o == 0 || o == 1)) {
                    ink = v * v;  // dark C and M take over in the shadows
                } else if (outputs == 6 && (o == 4 || o == 5)) {
                    ink = 2.0 * x[o - 4] * (1.0 - x[o - 4]);  // light C and M in the highlights
                }
                out[o] = static_cast<cmsUInt16Number>(std::lround(clamp01(0.02 + ink) * 65535.0));
            }
        });
    return lut && cmsWriteTag(profile.get(), cmsSigAToB0Tag, lut.get()) &&
           cmsSaveProfileToFile(profile.get(), path.c_str());
}

std::vector<ClutNode> clutNodes(const cmsPipeline* lut) {
    std::vector<ClutNode> nodes;
    cmsStage* curvesIn = nullptr;
    cmsStage* clut = nullptr;
    cmsStage* curvesOut = nullptr;
    if (lut == nullptr ||
        !cmsPipelineCheckAndRetreiveStages(lut, 3, cmsSigCurveSetElemType, cmsSigCLutElemType,
                                           cmsSigCurveSetElemType, &curvesIn, &clut, &curvesOut)) {
        return nodes;
    }
    struct Cargo {
        std::vector<ClutNode>* nodes;
        cmsUInt32Number outputs;
    } cargo{&nodes, cmsStageOutputChannels(clut)};
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* data) -> cmsInt32Number {
            auto* c = static_cast<Cargo*>(data);
            c->nodes->push_back(
                {{in[0], in[1], in[2]}, std::vector<cmsUInt16Number>(out, out + c->outputs)});
            return 1;
        },
        &cargo, SAMPLER_INSPECT);
    return nodes;
}

std::string rawTagOf(cmsHPROFILE profile, cmsTagSignature tag) {
    if (!cmsIsTag(profile, tag)) {
        return {};
    }
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    std::string bytes(size, '\0');
    if (size == 0 || cmsReadRawTag(profile, tag, bytes.data(), size) != size) {
        return {};
    }
    return bytes;
}

std::map<cmsTagSignature, std::string> rawTagsOf(cmsHPROFILE profile) {
    std::map<cmsTagSignature, std::string> tags;
    const cmsInt32Number count = cmsGetTagCount(profile);
    for (cmsInt32Number i = 0; i < count; ++i) {
        const cmsTagSignature tag = cmsGetTagSignature(profile, static_cast<cmsUInt32Number>(i));
        tags[tag] = rawTagOf(profile, tag);
    }
    return tags;
}

std::string profileParamsText(cmsHPROFILE profile) {
    std::string text;
    EXPECT_TRUE(readTextTag(profile, kProfileParamsTag, text));
    return text;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace gamutforge
