// mediadrv: the printer driver's media settings, behind the driver library's C interface.
#include "mediadrv/mediadrv.h"

#include <sys/stat.h>

#include <mutex>
#include <string>

#include "mediadrv/media_settings_file.h"

namespace {

// The library's interface carries no handle, so the configured folder is the
// one piece of process-wide state it keeps; the mutex keeps it consistent.
struct DataFolder {
    std::mutex mutex;
    std::string path;
};

DataFolder& dataFolder() {
    static DataFolder folder;
    return folder;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

extern "C" {

int32_t MEDIADRV_ConfigureRasterFileDataFolderPath(const char* folder) {
    if (folder == nullptr || *folder == '\0') {
        return MEDIADRV_INVALID_ARGUMENT;
    }
    try {
        std::string path = folder;
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        if (!isFolder(path)) {
            return MEDIADRV_FOLDER_MISSING;
        }
        DataFolder& configured = dataFolder();
        const std::lock_guard lock(configured.mutex);
        configured.path = path;
        return MEDIADRV_OK;
    } catch (...) {
        return MEDIADRV_WRITE_FAILED;
    }
}

int32_t MEDIADRV_ReconfigureMediaSettingsByBuffer(const char* model, const char* buffer,
                                                  int32_t length) {
    if (model == nullptr || length < 0 || (buffer == nullptr && length > 0)) {
        return MEDIADRV_INVALID_ARGUMENT;
    }
    try {
        const auto name = mediadrv::mediaSettingsFileName(model);
        if (!name) {
            return MEDIADRV_INVALID_ARGUMENT;
        }
        DataFolder& configured = dataFolder();
        const std::lock_guard lock(configured.mutex);
        if (configured.path.empty()) {
            return MEDIADRV_NOT_CONFIGURED;
        }
        const std::string bytes(buffer == nullptr ? "" : buffer, static_cast<std::size_t>(length));
        return mediadrv::replaceFileContents(configured.path, *name, bytes) ? MEDIADRV_OK
                                                                            : MEDIADRV_WRITE_FAILED;
    } catch (...) {
        return MEDIADRV_WRITE_FAILED;
    }
}

}  // extern "C"
