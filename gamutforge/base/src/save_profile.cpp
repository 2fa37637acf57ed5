// Saving a finished profile: complete under its final name, or not written at all.
#include "base/save_profile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace gamutforge {

files::WriteResult saveProfile(cmsHPROFILE profile, const std::string& path) {
    if (profile == nullptr) {
        return files::notAttempted();
    }
    // lcms2 writes straight into the new file, as it would into a file of its
    // own: no second copy of a large profile is held in memory.
    const auto fill = [profile](int fd) {
        const int copy = ::dup(fd);
        std::FILE* stream = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
        if (stream == nullptr) {
            if (copy >= 0) {
                ::close(copy);
            }
            return false;
        }
        cmsIOHANDLER* io = cmsOpenIOhandlerFromStream(cmsGetProfileContextID(profile), stream);
        if (io == nullptr) {
            std::fclose(stream);
            errno = EIO;
            return false;
        }
        // Closing the handler closes the stream; a failed close fails the save.
        errno = 0;
        const bool saved = cmsSaveProfileToIOhandler(profile, io) != 0;
        const bool closed = cmsCloseIOhandler(io) != 0;
        if (!saved || !closed) {
            errno = errno != 0 ? errno : EIO;
            return false;
        }
        return true;
    };
    return files::writeFileAtomically(path, fill);
}

}  // namespace gamutforge
