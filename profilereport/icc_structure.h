// Checking the bytes of an ICC profile against its own header and tag directory.
#pragma once

#include <string>
#include <string_view>

namespace profilereport {

// Why a profile's bytes cannot be all there is of it; empty when its header
// and tag directory agree with what was read, and for bytes without the ICC
// signature (no profile at all). The profile's declared size
// must not exceed the bytes, and every tag must lie within them: a profile
// cut short in copying opens in lcms2 and only fails when a table is read.
std::string damageOf(std::string_view bytes);

}  // namespace profilereport
