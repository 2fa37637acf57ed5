// ForwardModel: the printer model a stage works from, measured or sampled.
#include "forward_model.h"

#include "characterisation/printer_model.h"
#include "characterisation/profile_model.h"
#include "separation/three_to_four_transform.h"
#include "stage_runner.h"

namespace gamutforge {

ForwardModel::ForwardModel(StageInput& input) {
    if (input.kind == InputKind::Measurements && input.measurements) {
        measured_ = std::make_unique<PrinterModel>(*input.measurements, *input.profileParams);
    } else if (input.kind == InputKind::Profile && input.profile) {
        sampled_ = std::make_unique<ProfileModel>(input.profile.get(), *input.profileParams);
    }
}

ForwardModel::~ForwardModel() = default;

bool ForwardModel::valid() const {
    return measured_ ? measured_->valid() : sampled_ && sampled_->valid();
}

bool ForwardModel::isRgb() const {
    return measured_ ? measured_->isRgb() : sampled_->isRgb();
}

Grid4D& ForwardModel::labTable() {
    return measured_ ? measured_->labTable() : sampled_->labTable();
}

cmsCIEXYZ ForwardModel::paperWhiteXyz() const {
    return measured_ ? measured_->paperWhiteXyz() : sampled_->paperWhiteXyz();
}

Stage1Source ForwardModel::stage1Source() {
    return measured_ ? Stage1Source{measured_->labTable(), measured_->isRgb(),
                                    measured_->paperWhiteXyz(), measured_->params()}
                     : Stage1Source{sampled_->labTable(), sampled_->isRgb(),
                                    sampled_->paperWhiteXyz(), sampled_->params()};
}

bool ForwardModel::configureSeparation(ThreeToFourTransform& transform,
                                       const SeparationParams& params, bool rgbPrinter) {
    // The separation keeps today's ink. Run on the corrected model, the black
    // search found a lighter black point (on newsprint the darkest mixes are
    // blue, not neutral) and less black in dark saturated colours, and B2A1
    // reached less of what the press prints.
    return transform.configureTransform(measured_ ? measured_->latticeLabTable() : labTable(),
                                        params, rgbPrinter);
}

}  // namespace gamutforge
