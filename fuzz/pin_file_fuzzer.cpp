// libFuzzer harness for the reader of the trusted printer certificates file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "unilib/certificate_pins.h"

// Whatever the file holds, the reader either refuses it with a line number
// or gives pins that are written back and read again unchanged; a typed
// fingerprint is taken only in its one written form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    unilib::PinMap pins;
    int badLine = 0;
    if (unilib::parsePinFile(text, pins, badLine)) {
        unilib::PinMap again;
        if (!unilib::parsePinFile(unilib::formatPinFile(pins), again, badLine) || again != pins) {
            std::abort();
        }
    } else if (badLine < 1 || !pins.empty()) {
        std::abort();
    }
    if (const auto fingerprint = unilib::parseFingerprint(text)) {
        if (fingerprint->size() != 95 || unilib::parseFingerprint(*fingerprint) != fingerprint) {
            std::abort();
        }
    }
    return 0;
}
