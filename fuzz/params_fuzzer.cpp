// Profile and separation parameter texts: whatever a text sets, writing the
// record out and reading it back into a fresh record must give the same record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "job/profile_params.h"
#include "separation/separation_params.h"

namespace {

bool same(const ProfileParams& a, const ProfileParams& b) {
    return a.version == b.version && a.mode == b.mode && a.a2bResolution == b.a2bResolution &&
           a.b2aResolution == b.b2aResolution && a.interpolation == b.interpolation &&
           a.smoothing == b.smoothing && a.measSmoothing == b.measSmoothing &&
           a.contrast == b.contrast && a.openShadows == b.openShadows &&
           a.weightLight == b.weightLight && a.weightMid == b.weightMid &&
           a.weightShadow == b.weightShadow && a.dynamicWhite == b.dynamicWhite &&
           a.preserveGrey == b.preserveGrey && a.chromaTol == b.chromaTol &&
           a.inkLimit == b.inkLimit;
}

bool same(const SeparationParams& a, const SeparationParams& b) {
    return a.inkLimit == b.inkLimit && a.gcr == b.gcr && a.kOptimize == b.kOptimize &&
           a.kLength == b.kLength && a.maxK == b.maxK && a.chromaTolerance == b.chromaTolerance &&
           a.smoothing == b.smoothing && a.interpolation == b.interpolation &&
           a.version == b.version;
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

    // Parsing into a record that already holds values only ever sets fields.
    SeparationParams set;
    set.setPrinterDefaults(true);
    set.parseSeparationParams(text, size);
    const std::string terminated(text, size);
    ProfileParams fromTerminated;
    fromTerminated.parseProfileParams(terminated.c_str());
    if (std::memchr(text, 0, size) == nullptr && !same(profile, fromTerminated)) {
        __builtin_trap();
    }
    return 0;
}
