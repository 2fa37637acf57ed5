#include "mediadrv/media_settings_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "write_all/write_all.h"

namespace mediadrv {

namespace {

constexpr std::size_t kMaxModelBytes = 64;

bool isKeptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

}  // namespace

std::optional<std::string> mediaSettingsFileName(const std::string& model) {
    if (model.empty() || model.size() > kMaxModelBytes) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : model) {
        const auto byte = static_cast<unsigned char>(c);
        if (isKeptAsIs(byte)) {
            name += c;
        } else {
            name += '%';
            name += kHex[byte >> 4];
            name += kHex[byte & 0x0f];
        }
    }
    return name + ".dat";
}

bool replaceFileContents(const std::string& folder, const std::string& name,
                         const std::string& bytes) {
    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.data(), (folder + "/" + name).c_str()) != 0) {
        unlink(temporary.data());
        return false;
    }
    return true;
}

}  // namespace mediadrv
