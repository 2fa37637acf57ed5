// Profile and separation parameter texts: whatever a text sets, writing the
// record out and reading it back into a fresh record must give the same record;
// every field holds its default, unset or an accepted value; and parsing into a
// record that already holds values only sets fields, never clears or invents.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/profile_params.h"
#include "base/separation_params.h"
#include "params_invariants.h"

using namespace gamutforge;

namespace {

bool same(const ProfileParams& a, const ProfileParams& b) {
    return a.version == b.version && a.mode == b.mode && a.a2bResolution == b.a2bResolution &&
           a.b2aResolution == b.b2aResolution && a.interpolation == b.interpolation &&
           a.smoothing == b.smoothing && a.measSmoothing == b.measSmoothing &&
           a.contrast == b.contrast && a.openShadows == b.openShadows &&
           a.weightLight == b.weightLight && a.weightMid == b.weightMid &&
           a.weightShadow == b.weightShadow && a.dynamicWhite == b.dynamicWhite &&
           a.preserveGrey == b.preserveGrey && a.chromaTol == b.chromaTol &&
           a.inkLimit == b.inkLimit && a.keepKLevels == b.keepKLevels &&
           a.fitAllPatches == b.fitAllPatches;
}

bool same(const SeparationParams& a, const SeparationParams& b) {
    return a.inkLimit == b.inkLimit && a.gcr == b.gcr && a.kOptimize == b.kOptimize &&
           a.kLength == b.kLength && a.maxK == b.maxK && a.chromaTolerance == b.chromaTolerance &&
           a.smoothing == b.smoothing && a.interpolation == b.interpolation &&
           a.version == b.version;
}

constexpr int32_t ProfileParams::*kProfileFields[] = {
    &ProfileParams::version,       &ProfileParams::mode,          &ProfileParams::a2bResolution,
    &ProfileParams::b2aResolution, &ProfileParams::interpolation, &ProfileParams::smoothing,
    &ProfileParams::measSmoothing, &ProfileParams::contrast,      &ProfileParams::openShadows,
    &ProfileParams::weightLight,   &ProfileParams::weightMid,     &ProfileParams::weightShadow,
    &ProfileParams::dynamicWhite,  &ProfileParams::preserveGrey,  &ProfileParams::chromaTol,
    &ProfileParams::inkLimit,      &ProfileParams::keepKLevels,   &ProfileParams::fitAllPatches};

// A record far from the defaults, to see which fields a text sets.
ProfileParams nonDefaultProfile() {
    ProfileParams p;
    p.mode = 2;
    p.a2bResolution = 9;
    p.b2aResolution = 13;
    p.interpolation = 1;
    p.smoothing = 7;
    p.measSmoothing = 4;
    p.contrast = 0;
    p.openShadows = 1;
    p.weightLight = 50;
    p.weightMid = 60;
    p.weightShadow = 70;
    p.dynamicWhite = 5;
    p.preserveGrey = 1;
    p.chromaTol = 30;
    p.inkLimit = 280;
    p.keepKLevels = 1;
    p.fitAllPatches = 1;
    return p;
}

// `after` is `before` with what the text set on a default record laid over it:
// a field the text changed on the default record has that value, any other
// field kept its value from `before` (or the text wrote the default into it).
bool onlySets(const ProfileParams& before, const ProfileParams& fromDefaults,
              const ProfileParams& after) {
    const ProfileParams defaults;
    for (const auto field : kProfileFields) {
        const bool textSet = fromDefaults.*field != defaults.*field;
        if (textSet ? after.*field != fromDefaults.*field
                    : after.*field != before.*field && after.*field != defaults.*field) {
            return false;
        }
    }
    return true;
}

bool onlySets(const SeparationParams& before, const SeparationParams& fromUnset,
              const SeparationParams& after) {
    const auto field = [](double got, double parsed, double kept) {
        return parsed != -1.0 ? got == parsed : got == kept;
    };
    return field(after.inkLimit, fromUnset.inkLimit, before.inkLimit) &&
           field(after.gcr, fromUnset.gcr, before.gcr) &&
           field(after.kOptimize, fromUnset.kOptimize, before.kOptimize) &&
           field(after.kLength, fromUnset.kLength, before.kLength) &&
           field(after.maxK, fromUnset.maxK, before.maxK) &&
           field(after.chromaTolerance, fromUnset.chromaTolerance, before.chromaTolerance) &&
           field(after.smoothing, fromUnset.smoothing, before.smoothing) &&
           field(after.interpolation, fromUnset.interpolation, before.interpolation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);

    ProfileParams profile;
    profile.parseProfileParams(text, size);
    ProfileParams profileAgain;
    profileAgain.parseProfileParams(profile.formatProfileParams().c_str());
    if (!same(profile, profileAgain)) {
        __builtin_trap();
    }

    SeparationParams separation;
    separation.parseSeparationParams(text, size);
    SeparationParams separationAgain;
    separationAgain.parseSeparationParams(separation.formatSeparationParams().c_str());
    if (!same(separation, separationAgain)) {
        __builtin_trap();
    }

    if (!plausible(profile) || !plausible(separation)) {
        __builtin_trap();
    }

    // Parsing into a record that already holds values only ever sets fields.
    SeparationParams defaults;
    defaults.setPrinterDefaults(true);
    SeparationParams set = defaults;
    set.parseSeparationParams(text, size);
    if (!plausible(set) || !onlySets(defaults, separation, set)) {
        __builtin_trap();
    }
    const ProfileParams before = nonDefaultProfile();
    ProfileParams overlaid = before;
    overlaid.parseProfileParams(text, size);
    if (!plausible(overlaid, before) || !onlySets(before, profile, overlaid)) {
        __builtin_trap();
    }

    const std::string terminated(text, size);
    ProfileParams fromTerminated;
    fromTerminated.parseProfileParams(terminated.c_str());
    if (std::memchr(text, 0, size) == nullptr && !same(profile, fromTerminated)) {
        __builtin_trap();
    }
    return 0;
}
