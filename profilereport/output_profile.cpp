// Opening and checking the printer profile to be judged.
#include "output_profile.h"

#include "base/private_tags.h"
#include "icc_structure.h"
#include "input_file.h"
#include "lcms_session.h"

using gamutforge::readDeviceKindTag;

namespace profilereport {

bool openOutputProfile(LcmsSession& session, const std::string& path, const std::string& role,
                       OutputProfile& profile, std::string& error) {
    profile = OutputProfile{};
    std::string bytes;
    return readInputFile(path, "the " + role, kProfileByteLimit, bytes, error) &&
           openOutputProfileBytes(session, bytes, path, role, profile, error);
}

bool openOutputProfileBytes(LcmsSession& session, const std::string& bytes, const std::string& path,
                            const std::string& role, OutputProfile& profile, std::string& error) {
    profile = OutputProfile{};
    profile.path = path;
    const std::string damage = damageOf(bytes);
    session.takeLastError();
    profile.handle.reset(cmsOpenProfileFromMemTHR(session.context(), bytes.data(),
                                                  static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile.handle) {
        const std::string why = session.takeLastError();
        error = "the " + role + " " + path +
                (damage.empty()
                     ? " is no ICC profile" + (why.empty() ? std::string() : " (" + why + ")")
                     : " is no readable ICC profile: " + damage);
        return false;
    }
    if (!damage.empty()) {
        error = "the " + role + " " + path + " is damaged or incomplete: " + damage;
        profile.handle.reset();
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
    // Tags whose bytes lcms2 cannot decode: the directory is intact but a
    // table inside was overwritten.
    for (const auto& [tag, name] : {std::pair{cmsSigAToB1Tag, "A2B1"}, {cmsSigBToA1Tag, "B2A1"}}) {
        if (cmsReadTag(p, tag) == nullptr) {
            const std::string why = session.takeLastError();
            error = "the " + role + " " + path + " is damaged: its " + name +
                    " table cannot be read" + (why.empty() ? std::string() : " (" + why + ")");
            profile.handle.reset();
            return false;
        }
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
