// The media settings file of one printer model in the driver's data folder.
#include "mediadrv/media_settings_file.h"

#include "files/atomic_file.h"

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
    // Private to the user, as the settings have always been kept.
    return files::writeFileAtomically(folder + "/" + name, std::string_view(bytes), 0600).ok;
}

}  // namespace mediadrv
