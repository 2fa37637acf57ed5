#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <memory>

#include "characterisation/multi_curve.h"
#include "measurement/patch_grid.h"
#include "tables/grid4d.h"

struct MeasurementSet;
struct ProfileParams;

// The forward characterisation of a printer built from a measured chart: a
// separable ink model (paper white times one transmission curve per ink)
// corrected by the residuals measured on the chart's C x M x Y lattices,
// tabulated as L*, a*, b* over ink amounts. The set must outlive the model;
// building it changes the set (paper white averaged, spectra to XYZ, XYZ on
// the 0..1 scale).
class PrinterModel {
  public:
    PrinterModel(MeasurementSet& set, const ProfileParams& params);
    PrinterModel(const PrinterModel&) = delete;
    PrinterModel& operator=(const PrinterModel&) = delete;
    ~PrinterModel();

    bool valid() const { return valid_; }
    bool isRgb() const { return isRgb_; }
    const Grid4D& labTable() const { return labTable_; }
    Grid4D& labTable() { return labTable_; }
    // The paper-white sample's X, Y, Z on the ICC scale (Y of a perfect
    // reflector is 1).
    cmsCIEXYZ paperWhiteXyz() const;
    const ProfileParams& params() const { return params_; }

    int32_t kLevelCount() const { return kLevelCount_; }
    const PatchGrid& kLevelGrid(int32_t level) const { return kLevelGrids_[level]; }
    double kLevelPosition(int32_t level) const { return kLevelPositions_[level]; }

  private:
    bool build(class PatchList& all, class PatchList& singles);

    MeasurementSet& set_;
    const ProfileParams& params_;
    bool built_ = false;
    bool isRgb_ = false;
    bool valid_ = false;
    std::array<MultiCurve, 4> inkCurves_;
    std::unique_ptr<PatchGrid[]> kLevelGrids_;
    std::unique_ptr<double[]> kLevelPositions_;
    int32_t kLevelCount_ = 0;
    Grid4D labTable_;
};
