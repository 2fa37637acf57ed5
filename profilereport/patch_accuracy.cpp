// Every chart patch through the profile: prediction and round trip against the measurement.
#include "patch_accuracy.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "profile_transforms.h"

namespace profilereport {

namespace {

const char* kindText(PrinterKind kind) {
    return kind == PrinterKind::Cmyk ? "a CMYK printer" : "an RGB printer";
}

// The chart's device values in the profile's pixel format.
bool deviceValues(const OutputProfile& profile, const Chart& chart, std::vector<double>& values,
                  std::string& error) {
    const bool chartRgb = chart.space == DeviceSpace::Rgb;
    const bool profileRgb = profile.kind != PrinterKind::Cmyk;
    if (chartRgb != profileRgb) {
        error = std::string("the chart holds ") + (chartRgb ? "RGB" : "CMYK") +
                " device values but the profile is for " + kindText(profile.kind);
        return false;
    }
    for (const ChartPatch& patch : chart.patches) {
        const std::array<double, 4>& d = patch.device;
        if (profile.kind == PrinterKind::Cmyk) {
            values.insert(values.end(), {d[0] * 100.0, d[1] * 100.0, d[2] * 100.0, d[3] * 100.0});
        } else if (profile.kind == PrinterKind::Rgb) {
            values.insert(values.end(), {d[0], d[1], d[2]});
        } else {  // RGB printer on ink axes
            values.insert(values.end(),
                          {(1.0 - d[0]) * 100.0, (1.0 - d[1]) * 100.0, (1.0 - d[2]) * 100.0, 0.0});
        }
    }
    return true;
}

}  // namespace

std::vector<std::size_t> worstPatches(const AccuracyResult& result, bool byRoundTrip,
                                      std::size_t count) {
    const std::vector<PatchAccuracy>& patches = result.patches;
    std::vector<std::size_t> order(patches.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const std::size_t shown = std::min(count, order.size());
    const auto of = [&](std::size_t i) {
        return byRoundTrip ? patches[i].roundTripDeltaE : patches[i].predictedDeltaE;
    };
    // Ties keep chart order, so the list is the same on every run.
    std::partial_sort(
        order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
        [&](std::size_t a, std::size_t b) { return of(a) > of(b) || (of(a) == of(b) && a < b); });
    order.resize(shown);
    return order;
}

bool evaluateAccuracy(const OutputProfile& profile, const Chart& chart,
                      const RelativeColours& colours, AccuracyResult& result, std::string& error) {
    result = AccuracyResult{};
    std::vector<double> device;
    if (!deviceValues(profile, chart, device, error)) {
        return false;
    }
    const TransformHandle forward = makeDeviceToLab(profile, INTENT_RELATIVE_COLORIMETRIC);
    const TransformHandle roundTrip = makeLabRoundTrip(profile);
    if (!forward || !roundTrip) {
        error = "lcms2 cannot evaluate the A2B1 and B2A1 tables of " + profile.path;
        return false;
    }
    const auto count = static_cast<cmsUInt32Number>(chart.patches.size());
    std::vector<cmsCIELab> predicted(count);
    std::vector<cmsCIELab> returned(count);
    cmsDoTransform(forward.get(), device.data(), predicted.data(), count);
    cmsDoTransform(roundTrip.get(), colours.lab.data(), returned.data(), count);

    std::vector<double> predictedDeltaE;
    std::vector<double> roundTripDeltaE;
    result.patches.reserve(count);
    for (cmsUInt32Number i = 0; i < count; ++i) {
        PatchAccuracy p;
        p.measured = colours.lab[i];
        p.predicted = predicted[i];
        p.roundTrip = returned[i];
        p.predictedDeltaE = cmsCIE2000DeltaE(&p.measured, &p.predicted, 1.0, 1.0, 1.0);
        p.roundTripDeltaE = cmsCIE2000DeltaE(&p.measured, &p.roundTrip, 1.0, 1.0, 1.0);
        predictedDeltaE.push_back(p.predictedDeltaE);
        roundTripDeltaE.push_back(p.roundTripDeltaE);
        result.patches.push_back(p);
    }
    result.predicted = summariseDeltaE(std::move(predictedDeltaE));
    result.roundTrip = summariseDeltaE(std::move(roundTripDeltaE));
    return true;
}

}  // namespace profilereport
