// Opening and checking the printer profile to be judged.
#include "output_profile.h"

#include <fstream>

#include "lcms_session.h"
#include "profiles/private_tags.h"

namespace profilereport {

bool openOutputProfile(LcmsSession& session, const std::string& path, const std::string& role,
                       OutputProfile& profile, std::string& error) {
    profile = OutputProfile{};
    profile.path = path;
    if (!std::ifstream(path, std::ios::binary)) {
        error = "cannot read the " + role + " " + path;
        return false;
    }
    session.takeLastError();
    profile.handle.reset(cmsOpenProfileFromFileTHR(session.context(), path.c_str(), "r"));
    if (!profile.handle) {
        const std::string why = session.takeLastError();
        error = "the " + role + " " + path + " is no ICC profile" +
                (why.empty() ? std::string() : " (" + why + ")");
        return false;
    }
    cmsHPROFILE p = profile.handle.get();
    if (!cmsIsTag(p, cmsSigAToB1Tag) || !cmsIsTag(p, cmsSigBToA1Tag)) {
        error = "the " + role + " " + path +
                " has no A2B1 and B2A1 tables (a display, Lab or link profile?): only printer "
                "profiles with both can be judged";
        profile.handle.reset();
        return false;
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(p);
    if (space == cmsSigCmykData) {
        profile.kind = readDeviceKindTag(p) == 0 ? PrinterKind::RgbAsCmyk : PrinterKind::Cmyk;
    } else if (space == cmsSigRgbData) {
        profile.kind = PrinterKind::Rgb;
    }
    return true;
}

}  // namespace profilereport
