// ForwardModel: the printer model a stage works from, measured or sampled.
#pragma once

#include <lcms2.h>

#include <memory>

#include "profiles/stage1_profile_writer.h"

namespace gamutforge {

class Grid4D;
class PrinterModel;
class ProfileModel;
class ThreeToFourTransform;
struct SeparationParams;
struct StageInput;

// The printer model a stage works from: measured when the input was a chart,
// sampled when it was a profile. Both hand the same things downstream.
class ForwardModel {
  public:
    // Builds the model the job's input calls for; test valid().
    explicit ForwardModel(StageInput& input);
    ~ForwardModel();
    ForwardModel(const ForwardModel&) = delete;
    ForwardModel& operator=(const ForwardModel&) = delete;

    bool valid() const;
    bool isRgb() const;
    Grid4D& labTable();
    cmsCIEXYZ paperWhiteXyz() const;
    Stage1Source stage1Source();
    // Sets the separation up on the Lab table, or on the lattice model alone
    // when a correction was fitted to every patch: the ink the separation
    // lays down stays today's, and the correction only sharpens what the
    // profile says that ink looks like.
    bool configureSeparation(ThreeToFourTransform& transform, const SeparationParams& params,
                             bool rgbPrinter);

  private:
    std::unique_ptr<PrinterModel> measured_;
    std::unique_ptr<ProfileModel> sampled_;
};

}  // namespace gamutforge
