// Opening a profile only from a regular file of bounded size.
#include "base/input_file.h"

namespace gamutforge {

OpenedProfile openProfileBytes(const std::string& bytes, const std::string& path,
                               cmsContext context) {
    OpenedProfile opened;
    opened.profile.reset(cmsOpenProfileFromMemTHR(context, bytes.data(),
                                                  static_cast<cmsUInt32Number>(bytes.size())));
    if (!opened.profile) {
        opened.why = path + " is no ICC profile";
    }
    return opened;
}

OpenedProfile openProfileFile(const std::string& path, cmsContext context) {
    const files::ReadResult read = files::readRegularFile(path, kProfileLimit);
    if (!read) {
        OpenedProfile failed;
        failed.why = read.message;
        return failed;
    }
    return openProfileBytes(read.bytes, path, context);
}

}  // namespace gamutforge
