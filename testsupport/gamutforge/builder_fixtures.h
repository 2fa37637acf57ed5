// Fixtures of the profile writers' tests: parameter records, transforms, grids, small profiles.
#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/profile_params.h"
#include "base/separation_params.h"
#include "profiles/builder_job.h"
#include "profiles/final_profile_writer.h"
#include "separation/three_to_four_transform.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

inline constexpr const char* kDefaultCmykPath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
inline constexpr const char* kSrgbPath = "/usr/share/color/icc/ghostscript/srgb.icc";

// A fresh folder per test, removed afterwards; `folder()` ends with '/'.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string folder() const { return path_.string() + "/"; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The job records a builder reads, with every name inside one folder.
struct JobRecords {
    ProfileParams profileParams;
    SeparationParams separationParams;
    BuilderJob job{"", "", "job", "", "job.mc.icc", false, profileParams, separationParams};
    explicit JobRecords(const std::string& folder, bool isRgb = false) {
        job.tmpPath = job.outputPath = job.outputMcPath = folder;
        job.isRgb = isRgb;
    }
};

// A separation without black: C, M, Y = 1 - R, G, B and K = 0.
bool makePlainTransform(ThreeToFourTransform& transform, bool isRgb);

// Smooth made-up inverse tables of n nodes per axis: RGB-like device values
// that fall with ink-demanding Lab, a compensated table a little apart from
// the raw one, a saturated table equal to the raw one, and a gamut table.
struct InverseFixture {
    Grid3D raw;
    Grid3D compensated;
    Grid3D saturated;
    Grid3D outside;
    explicit InverseFixture(int32_t n);
    InverseTables tables() const { return {raw, compensated, saturated, outside}; }
};
// The raw table's device value of channel `c` at (L*, a*, b*).
double fixtureDevice(double lightness, double a, double b, int32_t c);

// A made-up printer on ink axes (0 = no ink): Lab of C, M, Y, K.
void fixturePrinterLab(double c, double m, double y, double k, double lab[3]);
// A grid of the printer: n nodes on the first three axes, nw on the fourth;
// on device axes (1 = no ink, black unused) when `deviceAxes`.
void fillPrinterGrid(Grid4D& grid, int32_t n, int32_t nw, bool deviceAxes);

// Tags for the MC fixtures.
struct McInputOptions {
    bool matrixStage = false;  // curves, CLUT, curves, matrix, curves
    bool colorantTable = true;
};
// A six-colour (C, M, Y, K, light C, light M) output profile with a
// curves + 16-bit CLUT + curves 'A2B1' to Lab, 'clrt' and 'wtpt'.
bool writeMcInputProfile(const std::string& path, const McInputOptions& options);

// A device link from `inputs` channels (the final profile's device) to
// `outputs` channels whose 'A2B0' splits C and M into dark and light inks
// and lays a faint tint on every channel even for no ink.
bool writeLinkProfile(const std::string& path, int32_t inputs, int32_t outputs);

// Every node of the CLUT of a curves-CLUT-curves table, first input
// slowest: the node's inputs and its outputs. Empty for other tables.
struct ClutNode {
    std::array<cmsUInt16Number, 3> in;
    std::vector<cmsUInt16Number> out;
};
std::vector<ClutNode> clutNodes(const cmsPipeline* lut);

// The bytes of a tag as stored in a profile file; empty when missing.
std::string rawTagOf(cmsHPROFILE profile, cmsTagSignature tag);
// Every tag of a profile as stored, by signature.
std::map<cmsTagSignature, std::string> rawTagsOf(cmsHPROFILE profile);
// The profile parameter text ('opz0'); a test failure when it is missing.
std::string profileParamsText(cmsHPROFILE profile);
std::string fileBytes(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace gamutforge
