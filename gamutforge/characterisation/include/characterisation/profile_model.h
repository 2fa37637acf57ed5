// ProfileModel: the forward model of a printer sampled from one of its profiles.
#pragma once

#include <lcms2.h>

#include "tables/grid4d.h"

namespace gamutforge {

struct ProfileParams;

// The forward characterisation of a printer taken from one of its ICC
// profiles: the profile's device-to-Lab direction sampled onto ink amounts.
// The profile must stay open while the model is used.
class ProfileModel {
  public:
    ProfileModel(cmsHPROFILE profile, const ProfileParams& params);
    ProfileModel(const ProfileModel&) = delete;
    ProfileModel& operator=(const ProfileModel&) = delete;

    bool valid() const { return valid_; }
    bool isRgb() const { return isRgb_; }
    // Axes C, M, Y, K in 0..1 (for RGB the inverted R, G, B and two equal K nodes).
    const Grid4D& labTable() const { return labTable_; }
    Grid4D& labTable() { return labTable_; }
    cmsCIEXYZ paperWhiteXyz() const { return white_; }
    const ProfileParams& params() const { return params_; }

  private:
    bool sample(cmsHPROFILE profile);

    const ProfileParams& params_;
    cmsCIEXYZ white_ = {0.0, 0.0, 0.0};
    bool isRgb_ = false;
    bool built_ = false;
    bool valid_ = false;
    Grid4D labTable_;
};

}  // namespace gamutforge
