// A CMY printer table without black, for the inverse table's tests and benchmarks.
#pragma once

#include <lcms2.h>

#include <cstdint>

#include "base/colour_arithmetic.h"
#include "tables/grid3d.h"

namespace gamutforge {

// The CMY inks of the ghostscript default CMYK profile without black, seen
// through lcms2: a real printer whose darkest colour is far from L* 0.
// Device values are RGB-like (1 = no ink).
class CmyPrinter {
  public:
    CmyPrinter();
    ~CmyPrinter();
    CmyPrinter(const CmyPrinter&) = delete;
    CmyPrinter& operator=(const CmyPrinter&) = delete;

    bool ready() const { return transform_ != nullptr; }
    // Lab (D50, relative colorimetric) of device values clamped into 0 ... 1.
    ColourTriple lab(const double device[3]) const;
    // The printer's device-to-Lab table with n nodes per axis.
    bool sample(Grid3D& table, int32_t n) const;

  private:
    cmsHTRANSFORM transform_ = nullptr;
};

}  // namespace gamutforge
