// The library's C functions: contexts, and each call routed to the printer protocol or to IPP.
#include "unilib/unilib.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "unilib/host_name.h"
#include "unilib/ipp_address.h"
#include "unilib/ipp_printer.h"
#include "unilib/printer_address.h"
#include "unilib/printer_exchange.h"

struct UnilibContext {
    unilib::Connection connection;
    std::string model;
    std::string language;
    // Set when the address asked for IPP; every call then goes to it.
    std::unique_ptr<unilib::IppPrinter> ipp;
};

namespace {

constexpr const char* kVersion = "1.0.0";
constexpr int kDefaultTimeoutSeconds = 20;
constexpr int kMaxTimeoutSeconds = 600;
constexpr const char* kTimeoutVariable = "UNILIB_TIMEOUT_SECONDS";

int configuredTimeoutSeconds() {
    const char* text = std::getenv(kTimeoutVariable);
    if (text == nullptr || *text == '\0') {
        return kDefaultTimeoutSeconds;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > kMaxTimeoutSeconds) {
        return kDefaultTimeoutSeconds;
    }
    return static_cast<int>(value);
}

// Copies the answer into a buffer the caller releases with deleteBuffer. A NUL
// follows the bytes so that text answers can be read as C strings.
int32_t handOver(const std::string& bytes, char** buffer, int32_t* length) {
    char* copy = new (std::nothrow) char[bytes.size() + 1];
    if (copy == nullptr) {
        return UNILIB_OUT_OF_MEMORY;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[bytes.size()] = '\0';
    *buffer = copy;
    *length = static_cast<int32_t>(bytes.size());
    return UNILIB_OK;
}

int32_t perform(UnilibHandle context, const unilib::PrinterRequest& request, char** buffer,
                int32_t* length) {
    if (context == nullptr || (buffer == nullptr) != (length == nullptr)) {
        return UNILIB_INVALID_ARGUMENT;
    }
    try {
        std::string body;
        const int result = unilib::exchange(context->connection, request, body);
        if (result != UNILIB_OK || buffer == nullptr) {
            return result;
        }
        return handOver(body, buffer, length);
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

unilib::PrinterRequest requestFor(UnilibHandle context, const char* operation) {
    unilib::PrinterRequest request{operation, {}};
    if (context != nullptr) {
        request.arguments = {{"model", context->model}, {"language", context->language}};
    }
    return request;
}

bool speaksIpp(UnilibHandle context) {
    return context != nullptr && context->ipp != nullptr;
}

using IppQuery = int (unilib::IppPrinter::*)(std::string&);

int32_t ippQuery(UnilibHandle context, IppQuery question, char** buffer, int32_t* length) {
    if (buffer == nullptr || length == nullptr) {
        return UNILIB_INVALID_ARGUMENT;
    }
    try {
        std::string answer;
        const int result = (context->ipp.get()->*question)(answer);
        return result == UNILIB_OK ? handOver(answer, buffer, length) : result;
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

// The context of an "ipp://" address: the host is resolved once, here.
UnilibContext* ippContext(const std::string& ip, const std::string& language,
                          const unilib::Connection& callbacks) {
    const auto address = unilib::parseIppAddress(ip);
    if (!address) {
        return nullptr;
    }
    const auto ipv4 = unilib::resolveIpv4(address->host);
    if (!ipv4) {
        return nullptr;
    }
    unilib::Connection connection = callbacks;
    connection.host = *ipv4;
    connection.port = address->port;
    auto made = std::make_unique<UnilibContext>();
    made->connection = connection;
    made->language = language;
    made->ipp = std::make_unique<unilib::IppPrinter>(*address, connection, language);
    return made.release();
}

int32_t query(UnilibHandle context, const char* operation, char** buffer, int32_t* length) {
    if (buffer == nullptr || length == nullptr) {
        return UNILIB_INVALID_ARGUMENT;
    }
    try {
        return perform(context, requestFor(context, operation), buffer, length);
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

}  // namespace

extern "C" {

int32_t createContext(const char* ip, const char* model, const char* language,
                      UnilibConnectCallback connect, UnilibDisconnectCallback disconnect,
                      UnilibSendCallback send, UnilibReceiveCallback receive,
                      UnilibHandle* context) {
    if (ip == nullptr || model == nullptr || language == nullptr || connect == nullptr ||
        disconnect == nullptr || send == nullptr || receive == nullptr || context == nullptr) {
        return UNILIB_INVALID_ARGUMENT;
    }
    try {
        if (unilib::isIppAddress(ip)) {
            const unilib::Connection callbacks{"",   0,          configuredTimeoutSeconds(),
                                               connect, disconnect, send,
                                               receive};
            UnilibContext* made = ippContext(ip, language, callbacks);
            if (made == nullptr) {
                return UNILIB_INVALID_ARGUMENT;
            }
            made->model = model;
            *context = made;
            return UNILIB_OK;
        }
        const auto address = unilib::parsePrinterAddress(ip);
        if (!address) {
            return UNILIB_INVALID_ARGUMENT;
        }
        auto* made = new UnilibContext;
        made->connection = {address->host, address->port, configuredTimeoutSeconds(),
                            connect,       disconnect,    send,
                            receive};
        made->model = model;
        made->language = language;
        *context = made;
        return UNILIB_OK;
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

void releaseContext(UnilibHandle* context) {
    if (context != nullptr) {
        delete *context;
        *context = nullptr;
    }
}

int32_t getLibVersion(char** text, int32_t* length) {
    if (text == nullptr || length == nullptr) {
        return UNILIB_INVALID_ARGUMENT;
    }
    try {
        return handOver(kVersion, text, length);
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

int32_t prepareToPrint(UnilibHandle context) {
    try {
        if (speaksIpp(context)) {
            return context->ipp->prepareToPrint();
        }
        return perform(context, requestFor(context, "PREPARE-TO-PRINT"), nullptr, nullptr);
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

int32_t wakePrinter(UnilibHandle context) {
    try {
        if (speaksIpp(context)) {
            return context->ipp->wake();
        }
        return perform(context, requestFor(context, "WAKE-PRINTER"), nullptr, nullptr);
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

int32_t getPrinterStatus(UnilibHandle context, char** buffer, int32_t* length) {
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::printerStatus, buffer, length);
    }
    return query(context, "GET-PRINTER-STATUS", buffer, length);
}

int32_t getMediaStatus(UnilibHandle context, char** buffer, int32_t* length) {
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::mediaStatus, buffer, length);
    }
    return query(context, "GET-MEDIA-STATUS", buffer, length);
}

int32_t getInkSystemStatus(UnilibHandle context, char** buffer, int32_t* length) {
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::inkSystemStatus, buffer, length);
    }
    return query(context, "GET-INK-SYSTEM-STATUS", buffer, length);
}

int32_t getMediaInformationCounter(UnilibHandle context, char** buffer, int32_t* length) {
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::mediaInformationCounter, buffer, length);
    }
    return query(context, "GET-MEDIA-INFORMATION-COUNTER", buffer, length);
}

int32_t getMediaInformation(UnilibHandle context, int32_t reserved, char** buffer,
                            int32_t* length) {
    if (reserved != 0) {
        return UNILIB_INVALID_ARGUMENT;
    }
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::mediaInformation, buffer, length);
    }
    return query(context, "GET-MEDIA-INFORMATION", buffer, length);
}

int32_t getFolderCapability(UnilibHandle context, char** buffer, int32_t* length,
                            const char* folder, const char* language) {
    if (context == nullptr || buffer == nullptr || length == nullptr || folder == nullptr ||
        language == nullptr) {
        return UNILIB_INVALID_ARGUMENT;
    }
    if (speaksIpp(context)) {
        return UNILIB_NOT_SUPPORTED;  // IPP has no folders
    }
    try {
        unilib::PrinterRequest request{
            "GET-FOLDER-CAPABILITY",
            {{"model", context->model}, {"language", language}, {"folder", folder}}};
        return perform(context, request, buffer, length);
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

int32_t getIccProfile(UnilibHandle context, const char* mediaKey, const char* paperMode,
                      char** buffer, int32_t* length) {
    if (context == nullptr || buffer == nullptr || length == nullptr || mediaKey == nullptr ||
        paperMode == nullptr) {
        return UNILIB_INVALID_ARGUMENT;
    }
    try {
        if (speaksIpp(context)) {
            std::string envelope;
            const int result = context->ipp->iccProfile(mediaKey, paperMode, envelope);
            return result == UNILIB_OK ? handOver(envelope, buffer, length) : result;
        }
        unilib::PrinterRequest request{"GET-PROFILE",
                                       {{"model", context->model},
                                        {"language", context->language},
                                        {"mediaKey", mediaKey},
                                        {"paperMode", paperMode}}};
        return perform(context, request, buffer, length);
    } catch (...) {
        return UNILIB_OUT_OF_MEMORY;
    }
}

void deleteBuffer(char** buffer) {
    if (buffer != nullptr) {
        delete[] * buffer;
        *buffer = nullptr;
    }
}

}  // extern "C"
