#include "job/forward_model.h"

#include "characterisation/printer_model.h"
#include "characterisation/profile_model.h"
#include "job/profile_job.h"

ForwardModel::ForwardModel(ProfileJob& job) {
    if (job.inputKind == InputKind::Measurements && job.measurements) {
        measured_ = std::make_unique<PrinterModel>(*job.measurements, *job.profileParams);
    } else if (job.inputKind == InputKind::Profile && job.profile) {
        sampled_ = std::make_unique<ProfileModel>(job.profile.get(), *job.profileParams);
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
