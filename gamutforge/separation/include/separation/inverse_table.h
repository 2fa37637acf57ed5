// InverseTable: the printer's Lab-to-device tables for the B2A tags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/colour_arithmetic.h"
#include "base/profile_params.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "separation/nearest_node_index.h"
#include "tables/curve1d.h"
#include "tables/grid3d.h"
#include "tables/interpolation.h"

namespace gamutforge {

class LabRgbTransforms;

// The printer's Lab-to-device tables for the profile's B2A tags, inverted
// from its device-to-Lab table. Device values are the input coordinates of
// that table (RGB-like, 1 = no ink). The output tables are gridSize^3 over
// (L*, a* + 128, b* + 128) with ranges 100, 256, 256.
//
// Build with buildInverseTable, read errorCode(), then the output tables and
// blackXyz(); destroying the object releases whatever the build reached.
class InverseTable {
  public:
    enum ErrorCode : int32_t {
        kSuccess = 0,
        // The CIECAM02 model of the hue correction could not be set up.
        kHueCorrectionFailed = 1,
        // The gamut of the input table (or of a mode-1 working table) failed.
        kGamutFailed = 2,
        kGreyAxisInvalid = 3,
        kAllocationFailed = 4,
        // lcms2 could not create the working profiles or transforms of
        // modes 1 and 3; no table is usable.
        kWorkingSpaceFailed = 5,
    };

    InverseTable();
    ~InverseTable();
    InverseTable(const InverseTable&) = delete;
    InverseTable& operator=(const InverseTable&) = delete;

    // The whole build; returns errorCode(). Progress lines ('$' and a number)
    // go to `progress` (nothing is written when it is null).
    int32_t build(const Grid3D& input, const ColourTriple& mediaWhite, const ProfileParams& params,
                  std::FILE* progress);

    // Settings taken from the profile parameters, without building.
    void configure(const ProfileParams& params);
    // Makes the working table from `input`, read against a white moved part
    // way (dynamicWhite()) from D50 towards the media white (XYZ, Y = 1);
    // nodes with little ink keep more of their own colour.
    bool applyDynamicWhite(const Grid3D& input, const ColourTriple& mediaWhite);

    int32_t errorCode() const { return errorCode_; }
    const Grid3D& labTable() const { return labTable_; }
    // Present once the build has reached the gamut step.
    const GamutModel& gamut() const { return *gamut_; }
    const GreyAxis& greyAxis() const { return greyAxis_; }
    const Curve1D& hueWeight() const { return hueWeight_; }
    const Grid3D& hueCorrection() const { return hueCorrection_; }
    const Grid3D& rawTable() const { return rawTable_; }
    const Grid3D& compensatedTable() const { return compensatedTable_; }
    const Grid3D& saturatedTable() const { return saturatedTable_; }
    const Grid3D& outsideTable() const { return outsideTable_; }

    int32_t mode() const { return mode_; }
    int32_t gridSize() const { return gridSize_; }
    int32_t centreIndex() const { return centreIndex_; }
    InterpolationMethod interpolation() const { return interpolation_; }
    int32_t smoothing() const { return smoothing_; }
    bool openShadows() const { return openShadows_; }
    bool preserveGrey() const { return preserveGrey_; }
    double lightWeight() const { return lightWeight_; }
    double midWeight() const { return midWeight_; }
    double shadowWeight() const { return shadowWeight_; }
    double chromaTolerance() const { return chromaTolerance_; }
    double dynamicWhite() const { return dynamicWhite_; }
    const ColourTriple& mediaWhite() const { return mediaWhite_; }
    const ColourTriple& blackDevice() const { return blackDevice_; }
    const ColourTriple& blackXyz() const { return blackXyz_; }
    double blackL() const { return blackL_; }
    double lightRange() const { return lightRange_; }
    const EndPoint& blackEnd() const { return blackEnd_; }

  private:
    bool allocateTables();
    void setBlackPoint();
    int32_t invertMapped();
    int32_t invertNearest();
    int32_t invertClipped();
    // The gamut-mapped device values over the working RGB cube.
    bool buildMappingRgbTable(const LabRgbTransforms& working, const GamutModel& hueGamut,
                              const GamutModel& plainGamut, Grid3D& mapping);
    void setNeutralColumn();
    void finish();
    void compensate(Grid3D& table, double chromaBoost, std::vector<double>* lightAt) const;
    // rawTable or compensatedTable at `point` with the configured method.
    void evaluate(const Grid3D& table, const double point[3], double out[3]) const;
    // L* and a*, b* of output node (x, y, z).
    ColourTriple nodeLab(int32_t x, int32_t y, int32_t z) const;
    void reportProgress(int32_t value) const;

    int32_t errorCode_ = kSuccess;
    Grid3D labTable_;
    std::unique_ptr<GamutModel> gamut_;
    GreyAxis greyAxis_;
    Curve1D hueWeight_;
    int32_t mode_ = 1;
    int32_t gridSize_ = 33;
    InterpolationMethod interpolation_ = InterpolationMethod::Tetrahedral;
    int32_t smoothing_ = 0;
    bool openShadows_ = false;
    double lightWeight_ = 1.0;
    double midWeight_ = 1.0;
    double shadowWeight_ = 1.0;
    double chromaTolerance_ = 0.5;
    double dynamicWhite_ = 0.0;
    bool preserveGrey_ = false;
    int32_t centreIndex_ = 16;
    Grid3D hueCorrection_;
    ColourTriple mediaWhite_ = kD50White;
    ColourTriple blackDevice_ = {0.0, 0.0, 0.0};
    ColourTriple blackXyz_ = {0.0, 0.0, 0.0};
    double blackL_ = 0.0;
    double lightRange_ = 100.0;
    EndPoint blackEnd_;
    Grid3D rawTable_;
    Grid3D compensatedTable_;
    Grid3D saturatedTable_;
    Grid3D outsideTable_;

    NearestNodeIndex nodeIndex_;
    std::FILE* progress_ = nullptr;
};

// Builds the inverse of `input` (a Grid3D from RGB-like device values in
// 0 ... 1 to L*, a*, b*) for a printer with the given media white (XYZ,
// Y = 1). The caller reads errorCode() before using any table.
std::unique_ptr<InverseTable> buildInverseTable(const Grid3D& input, const ColourTriple& mediaWhite,
                                                const ProfileParams& params,
                                                std::FILE* progress = stdout);

}  // namespace gamutforge
