// Printer answers fed to the printer library through its own connection
// callbacks, in pieces whose size the input chooses, for every request kind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "unilib/unilib.h"

namespace {

// The callbacks carry no user data, so the answer being delivered lives here.
struct Delivery {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t delivered = 0;
    std::size_t piece = 1;
};
Delivery delivery;

int32_t connectTo(UnilibSocket* socket, const char*, int32_t, void*, int32_t, int32_t) {
    *socket = 3;
    delivery.delivered = 0;
    return 1;
}

int32_t disconnect(UnilibSocket* socket) {
    *socket = UNILIB_NO_SOCKET;
    return 1;
}

int32_t send(UnilibSocket, const char*, void*, int32_t) {
    return 1;
}

int32_t receive(UnilibSocket, char* buffer, int32_t bufferSize, int32_t* received) {
    const std::size_t count = std::min(
        {delivery.piece, static_cast<std::size_t>(bufferSize), delivery.size - delivery.delivered});
    std::memcpy(buffer, delivery.data + delivery.delivered, count);
    delivery.delivered += count;
    *received = static_cast<int32_t>(count);
    return 1;
}

void checkBuffer(int32_t result, char* buffer, int32_t length) {
    if (result == UNILIB_OK) {
        // Answers end with a NUL byte beyond their length.
        if (buffer == nullptr || length < 0 || buffer[length] != '\0') {
            __builtin_trap();
        }
    }
    deleteBuffer(&buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // Piece sizes from 1 byte to beyond the library's own 4 KiB receive buffer.
    delivery = {data + 2, size - 2, 0, 1 + static_cast<std::size_t>(data[0]) * 17};
    UnilibHandle context = nullptr;
    if (createContext("127.0.0.1:18290", "LF 2500", "en-US", connectTo, disconnect, send, receive,
                      &context) != UNILIB_OK) {
        __builtin_trap();
    }
    char* buffer = nullptr;
    int32_t length = 0;
    int32_t result = 0;
    const bool answersWithBuffer = data[1] % 6 < 4;
    switch (data[1] % 6) {
        case 0:
            result = getIccProfile(context, "M001", "P1", &buffer, &length);
            break;
        case 1:
            result = getPrinterStatus(context, &buffer, &length);
            break;
        case 2:
            result = getMediaInformation(context, 0, &buffer, &length);
            break;
        case 3:
            result = getFolderCapability(context, &buffer, &length, "media", "de-DE");
            break;
        case 4:
            result = prepareToPrint(context);
            break;
        default:
            result = wakePrinter(context);
            break;
    }
    if (result > UNILIB_OK || result < UNILIB_PRINTER_ASLEEP) {
        __builtin_trap();
    }
    // Prepare and wake answer with a result alone.
    if (answersWithBuffer) {
        checkBuffer(result, buffer, length);
    } else if (buffer != nullptr) {
        __builtin_trap();
    }
    releaseContext(&context);
    return 0;
}
