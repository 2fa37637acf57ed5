// The body of the printer's answer to a profile request, as mediaprobe
// decodes it before writing the profile.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "profile_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray answer =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const mediaprobe::ProfileResponse response = mediaprobe::decodeProfileResponse(answer);
    if (response.kind == mediaprobe::ProfileResponse::Kind::Profile && response.profile.isEmpty()) {
        __builtin_trap();
    }
    if (response.kind != mediaprobe::ProfileResponse::Kind::Profile &&
        !response.profile.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
