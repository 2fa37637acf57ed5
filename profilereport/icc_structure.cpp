// Checking the bytes of an ICC profile against its own header and tag directory.
#include "icc_structure.h"

#include <cstdint>
#include <utility>

namespace profilereport {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kTagEntryBytes = 12;
constexpr std::size_t kSignatureAt = 36;  // 'acsp'

uint32_t bigEndian(std::string_view bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Every signature ICC defines is four printable ASCII characters; lcms2 hands
// header fields back as C enums, whose value outside that range is undefined
// in C++, so a header with any other bytes is damage, caught before lcms2's.
bool printableSignature(std::string_view bytes, std::size_t at) {
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = bytes[at + i];
        if (c < 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

std::string signature(std::string_view bytes, std::size_t at) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = bytes[at + i];
        text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return text;
}

}  // namespace

std::string damageOf(std::string_view bytes) {
    // Without the signature it is no ICC profile at all, damaged or not.
    if (bytes.size() < kSignatureAt + 4 || bytes.substr(kSignatureAt, 4) != "acsp") {
        return {};
    }
    if (bytes.size() < kHeaderBytes + 4) {
        return "it is cut short: " + std::to_string(bytes.size()) +
               " bytes, less than an ICC header and tag count";
    }
    for (const auto& [at, field] : {std::pair<std::size_t, const char*>{12, "device class"},
                                    {16, "colour space"},
                                    {20, "connection space"}}) {
        if (!printableSignature(bytes, at)) {
            return std::string("it is damaged: its header's ") + field + " '" +
                   signature(bytes, at) + "' is no ICC signature";
        }
    }
    const uint64_t declared = bigEndian(bytes, 0);
    if (declared > bytes.size()) {
        return "it is truncated: its header declares " + std::to_string(declared) +
               " bytes but the file holds " + std::to_string(bytes.size());
    }
    const uint64_t tags = bigEndian(bytes, kHeaderBytes);
    if (kHeaderBytes + 4 + tags * kTagEntryBytes > bytes.size()) {
        return "it is damaged: its tag directory of " + std::to_string(tags) +
               " entries runs past the end of the file";
    }
    for (uint64_t t = 0; t < tags; ++t) {
        const std::size_t entry = kHeaderBytes + 4 + static_cast<std::size_t>(t) * kTagEntryBytes;
        const uint64_t offset = bigEndian(bytes, entry + 4);
        const uint64_t size = bigEndian(bytes, entry + 8);
        if (offset + size > bytes.size()) {
            return "it is damaged: its tag '" + signature(bytes, entry) + "' (bytes " +
                   std::to_string(offset) + " to " + std::to_string(offset + size) +
                   ") lies beyond the end of the file (" + std::to_string(bytes.size()) + " bytes)";
        }
    }
    return {};
}

}  // namespace profilereport
