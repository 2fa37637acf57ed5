// Reading parameter files and opening profiles only from regular files of bounded size.
#include "base/input_file.h"

namespace gamutforge {

bool readParameterFile(const std::string& path, std::string& bytes, std::string* ignoredBecause) {
    files::ReadResult read = files::readRegularFile(path, kParamFileLimit);
    if (!read) {
        if (ignoredBecause != nullptr && read.failure != files::ReadFailure::Missing) {
            *ignoredBecause = read.message;
        }
        return false;
    }
    bytes = std::move(read.bytes);
    return bytes.size() >= 2;
}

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
