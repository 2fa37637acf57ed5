// PrinterModel: the forward model of a printer built from a measured chart.
#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "measurement/patch_grid.h"
#include "tables/grid4d.h"
#include "tables/multi_curve.h"

namespace gamutforge {

class PatchList;
class ShapedGrid3D;
class ShapedGrid4D;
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
    // The model as made without fitting every patch; the Lab table itself
    // when the job does not fit every patch. The separation is made on it,
    // so that the fit changes the colorimetry and not the ink.
    Grid4D& latticeLabTable() { return corrected_ ? latticeTable_ : labTable_; }
    // The paper-white sample's X, Y, Z on the ICC scale (Y of a perfect
    // reflector is 1).
    cmsCIEXYZ paperWhiteXyz() const;
    const ProfileParams& params() const { return params_; }

    int32_t kLevelCount() const { return kLevelCount_; }
    const PatchGrid& kLevelGrid(int32_t level) const { return kLevelGrids_[level]; }
    double kLevelPosition(int32_t level) const { return kLevelPositions_[level]; }

  private:
    struct Bands;
    // The build, step by step; each step false when the chart cannot carry it.
    bool build(PatchList& all, PatchList& singles);
    // The four single-ink ramps, paper included in each, sorted by their ink.
    static std::vector<PatchList> singleInkRamps(const PatchList& singles);
    bool allocateLabTable();
    // Every ink the printer has needs a ramp from paper to full ink.
    bool rampsCoverInks(const std::vector<PatchList>& ramps) const;
    // Transmission curves: each ramp's bands over paper white.
    bool fitInkCurves(const Bands& bands, const std::vector<PatchList>& ramps,
                      const std::vector<double>& white);
    // The black levels whose C x M x Y lattices the residuals are measured on;
    // fitAll leaves partial levels to the correction and keeps every other.
    bool findKLevels(const Bands& bands, const PatchList& all, const PatchList& kRamp, bool fitAll);
    // What the ink curves miss on each level's lattice; fitAll lets a level
    // printed only at its corners borrow the shape of the level below.
    bool fitResiduals(const Bands& bands, const std::vector<double>& white, ShapedGrid4D& residuals,
                      bool fitAll);
    bool borrowShapeBelow(const Bands& bands, int32_t level, ShapedGrid3D& lower,
                          ShapedGrid3D& upper);
    // The curves and the residuals evaluated at every node of the Lab table.
    void tabulate(const Bands& bands, const std::vector<double>& white, ShapedGrid4D& residuals);
    // The correction fitted to every patch, added to the Lab table; the
    // ramps' and the lattices' patches are the ones the model was built on.
    void correctWithAllPatches(const Bands& bands, const std::vector<PatchList>& ramps);
    // Where the fitted model turns lighter with more ink along a single-ink
    // ramp or the grey axis, that line keeps the values of the model made
    // without the fit.
    void keepRampsMonotone();

    MeasurementSet& set_;
    const ProfileParams& params_;
    bool built_ = false;
    bool isRgb_ = false;
    bool valid_ = false;
    std::array<MultiCurve, 4> inkCurves_;
    std::unique_ptr<PatchGrid[]> kLevelGrids_;
    std::unique_ptr<double[]> kLevelPositions_;
    int32_t kLevelCount_ = 0;
    // C, M and Y steps of every lattice the chart printed, partial ones
    // included: the nodes of the correction.
    std::array<std::vector<double>, 3> latticeSteps_;
    Grid4D labTable_;
    Grid4D latticeTable_;
    bool corrected_ = false;
};

}  // namespace gamutforge
