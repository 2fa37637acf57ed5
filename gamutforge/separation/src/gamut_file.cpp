// The gamut file (".002.gmt") the workstation application reads: the outlines of the gamut slices.
#include "separation/gamut_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "files/atomic_file.h"
#include "gamut_coded_value.h"
#include "separation/gamut_model.h"

namespace gamutforge {

namespace {

constexpr int32_t kHeaderSize = 20;
constexpr int32_t kRecordSize = 722;
// Vertex space of a record: 720 bytes of 8-byte (a*, b*) pairs.
constexpr int32_t kMaxRecordVertices = (kRecordSize - 2) / 8;

}  // namespace

GamutFileResult writeGamutFile(const GamutModel& model, const ColourTriple& whiteXyz,
                               const std::string& path, files::WriteResult* write) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kGamutFileSize]());
    if (!buffer) {
        return GamutFileResult::NoMemory;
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
    const std::string_view file(reinterpret_cast<const char*>(bytes), kGamutFileSize);
    files::WriteResult written = files::writeFileAtomically(path, file);
    const bool ok = written.ok;
    if (write != nullptr) {
        *write = std::move(written);
    }
    return ok ? GamutFileResult::Written : GamutFileResult::NotWritten;
}

}  // namespace gamutforge
