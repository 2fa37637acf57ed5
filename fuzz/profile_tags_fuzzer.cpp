// Profile bytes as they arrive in a job's input, MC input or link file: the
// private tags are read from a profile opened from memory, and the same bytes
// are loaded as a separation file through a memory-backed file descriptor.
// What must hold: the parameter records read from the tags hold only default,
// unset or accepted values, and a loaded separation gives inks in 0 ... 1.
#include <lcms2.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "base/profile_params.h"
#include "base/separation_params.h"
#include "params_invariants.h"
#include "separation/three_to_four_transform.h"

using namespace gamutforge;

namespace {

// lcms reports damaged profiles through its error handler; those are
// expected here and only fill the log.
void quietErrors(cmsContext, cmsUInt32Number, const char*) {}

int memoryFile() {
    static const int fd = memfd_create("profile", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cmsSetLogErrorHandler(quietErrors);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const ProfileHandle profile(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)));
    if (profile) {
        ProfileParams params;
        readProfileParamsTag(profile.get(), params);
        SeparationParams separation;
        readSeparationParamsTag(profile.get(), separation);
        if (!plausible(params) || !plausible(separation)) {
            __builtin_trap();
        }
        const int kind = readDeviceKindTag(profile.get());
        if (kind < -1 || kind > 1) {
            __builtin_trap();
        }
        std::string text;
        readTextTag(profile.get(), kProfileParamsTag, text);
    }

    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        return 0;
    }
    ThreeToFourTransform transform;
    if (transform.loadTransformFile("/proc/self/fd/" + std::to_string(fd))) {
        for (const InkValues& inks : {transform.evaluateTransform(0.5, 0.25, 0.75),
                                      transform.evaluateTransform(0.0, 0.0, 0.0),
                                      transform.evaluateTransform(1.0, 1.0, 1.0)}) {
            for (const double ink : inks) {
                if (!(ink >= 0.0 && ink <= 1.0)) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
