#include "separation/gamut_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "separation/gamut_coded_value.h"
#include "separation/gamut_model.h"

namespace {

constexpr int32_t kHeaderSize = 20;
constexpr int32_t kRecordSize = 722;
// Vertex space of a record: 720 bytes of 8-byte (a*, b*) pairs.
constexpr int32_t kMaxRecordVertices = (kRecordSize - 2) / 8;

bool writeAll(const uint8_t* bytes, std::size_t size, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // A truncated gamut file would be read as a valid but wrong gamut.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int32_t writeGamutFile(const GamutModel& model, const ColourTriple& whiteXyz,
                       const std::string& path) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kGamutFileSize]());
    if (!buffer) {
        return 501;
    }
    uint8_t* bytes = buffer.get();
    std::memcpy(bytes, "GAMUTeZ", 7);
    for (int c = 0; c < 3; ++c) {
        encodeGamutValue(whiteXyz[c], bytes + 8 + 4 * c);
    }
    for (int32_t s = 0; s <= GamutModel::kLightnessSteps; ++s) {
        uint8_t* record = bytes + kHeaderSize + kRecordSize * s;
        const Polyline2D& outline = model.slice(s);
        // The closing vertex (a copy of the first) is not stored.
        const int32_t n = std::clamp(outline.count(), 0, kMaxRecordVertices);
        record[0] = static_cast<uint8_t>(s);
        record[1] = static_cast<uint8_t>(n);
        for (int32_t v = 0; v < n; ++v) {
            encodeGamutValue(outline.a(v), record + 2 + 8 * v);
            encodeGamutValue(outline.b(v), record + 6 + 8 * v);
        }
    }
    return writeAll(bytes, kGamutFileSize, path) ? 0 : 502;
}

const char* gamutFileMessage(int32_t result) {
    switch (result) {
        case 501:
            return "_write_gamut: memory allocation error.";
        case 502:
            return "_write_gamut: output file error.";
        default:
            return "";
    }
}
