// IPP answers fed to the printer library through its own connection
// callbacks, for every call an IPP printer serves: framed by Content-Length,
// chunked or until close (or taken as the whole HTTP answer), in pieces whose
// size the input chooses. Whatever the library renders must be well-formed XML.
#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "unilib/unilib.h"

namespace {

// The callbacks carry no user data, so the exchange in progress lives here.
struct Exchange {
    std::string ippBody;    // the answer to every IPP request
    int framing = 0;        // 0 length, 1 chunked, 2 until close, 3 the body is the whole answer
    std::size_t chunk = 1;  // chunk size when chunked
    std::size_t piece = 1;  // receive piece size
    int requests = 0;
    std::string answer;     // of the connection in progress
    std::size_t delivered = 0;
};
Exchange exchange;

std::string framed(const std::string& body) {
    switch (exchange.framing) {
        case 0:
            return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body;
        case 1: {
            std::string text = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
            char size[32];
            for (std::size_t at = 0; at < body.size(); at += exchange.chunk) {
                const std::size_t count = std::min(exchange.chunk, body.size() - at);
                std::snprintf(size, sizeof size, "%zx\r\n", count);
                text += size + body.substr(at, count) + "\r\n";
            }
            return text + "0\r\n\r\n";
        }
        case 2:
            return "HTTP/1.0 200 OK\r\n\r\n" + body;
        default:
            return body;
    }
}

int32_t connectTo(UnilibSocket* socket, const char*, int32_t, void*, int32_t, int32_t) {
    *socket = 3;
    exchange.answer.clear();
    exchange.delivered = 0;
    return 1;
}

int32_t disconnect(UnilibSocket* socket) {
    *socket = UNILIB_NO_SOCKET;
    return 1;
}

int32_t send(UnilibSocket, const char* data, void*, int32_t length) {
    const std::string request(data, static_cast<std::size_t>(length));
    if (request.rfind("GET ", 0) == 0) {
        // The stored profile the printer's answer pointed at.
        exchange.answer = framed("\0\0\x02\x30 a profile");
        return 1;
    }
    // Each request gets the input's answer with its own request id, so that
    // the input explores what follows the id check.
    ++exchange.requests;
    std::string body = exchange.ippBody;
    if (exchange.framing != 3 && body.size() >= 8) {
        const auto id = static_cast<uint32_t>(exchange.requests);
        body[4] = static_cast<char>(id >> 24);
        body[5] = static_cast<char>(id >> 16);
        body[6] = static_cast<char>(id >> 8);
        body[7] = static_cast<char>(id);
    }
    exchange.answer = framed(body);
    return 1;
}

int32_t receive(UnilibSocket, char* buffer, int32_t bufferSize, int32_t* received) {
    const std::size_t count =
        std::min({exchange.piece, static_cast<std::size_t>(bufferSize),
                  exchange.answer.size() - exchange.delivered});
    std::memcpy(buffer, exchange.answer.data() + exchange.delivered, count);
    exchange.delivered += count;
    *received = static_cast<int32_t>(count);
    return 1;
}

void checkDocument(char* buffer, int32_t length) {
    if (buffer == nullptr || length < 0 || buffer[length] != '\0') {
        __builtin_trap();
    }
    QXmlStreamReader xml(QByteArray::fromRawData(buffer, length));
    while (!xml.atEnd()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    exchange = Exchange{};
    exchange.piece = 1 + static_cast<std::size_t>(data[0]) * 17;
    exchange.framing = data[2] & 3;
    exchange.chunk = 1 + (data[2] >> 2) * 13u;
    exchange.ippBody.assign(reinterpret_cast<const char*>(data + 3), size - 3);

    UnilibHandle context = nullptr;
    if (createContext("ipp://127.0.0.1:631/ipp/print", "LF 2500", "en-US", connectTo, disconnect,
                      send, receive, &context) != UNILIB_OK) {
        __builtin_trap();
    }
    char* buffer = nullptr;
    int32_t length = 0;
    int32_t result = 0;
    const int call = data[1] % 8;
    switch (call) {
        case 0:
            result = getPrinterStatus(context, &buffer, &length);
            break;
        case 1:
            result = getMediaStatus(context, &buffer, &length);
            break;
        case 2:
            result = getInkSystemStatus(context, &buffer, &length);
            break;
        case 3:
            result = getMediaInformation(context, 0, &buffer, &length);
            break;
        case 4:
            result = getMediaInformationCounter(context, &buffer, &length);
            break;
        case 5:
            result = getIccProfile(context, "M001", "P1", &buffer, &length);
            break;
        case 6:
            result = prepareToPrint(context);
            break;
        default:
            result = wakePrinter(context);
            break;
    }
    if (result > UNILIB_OK || result < UNILIB_NOT_SUPPORTED) {
        __builtin_trap();
    }
    if (call < 6 && result == UNILIB_OK) {
        checkDocument(buffer, length);
    } else if (buffer != nullptr) {
        __builtin_trap();
    }
    deleteBuffer(&buffer);
    releaseContext(&context);
    return 0;
}
