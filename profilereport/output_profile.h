// Opening and checking the printer profile to be judged.
#pragma once

#include <string>

#include "base/lcms_handles.h"

using gamutforge::ProfileHandle, gamutforge::TransformHandle;

namespace profilereport {

class LcmsSession;

// What the device values of a profile drive.
enum class PrinterKind {
    Cmyk,       // 'CMYK' profile of a CMYK printer
    Rgb,        // 'RGB ' profile of an RGB printer
    RgbAsCmyk,  // 'CMYK' profile whose 'xspc' tag says RGB printer: the axes
                // are C = 1 - R, M = 1 - G, Y = 1 - B and an unused K
    Other,
};

struct OutputProfile {
    std::string path;
    ProfileHandle handle;
    PrinterKind kind = PrinterKind::Other;
};

// Opens an ICC profile that maps device values to colours and back: it must
// carry A2B1 and B2A1 (a display, Lab or device-link profile does not).
// False with `error` naming `role` ("profile", "reference profile") and the
// reason.
bool openOutputProfile(LcmsSession& session, const std::string& path, const std::string& role,
                       OutputProfile& profile, std::string& error);

// The same for the bytes of a profile read already; `path` names it.
bool openOutputProfileBytes(LcmsSession& session, const std::string& bytes, const std::string& path,
                            const std::string& role, OutputProfile& profile, std::string& error);

}  // namespace profilereport
