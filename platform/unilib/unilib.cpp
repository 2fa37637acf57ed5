// The library's C functions: contexts, and each call routed to the printer protocol or to IPP.
#include "unilib/unilib.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "unilib/certificate_pins.h"
#include "unilib/failure.h"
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

int32_t outOfMemory() {
    return unilib::fail(UNILIB_OUT_OF_MEMORY, "no memory for the printer's answer");
}

int32_t invalidArgument(const char* what) {
    return unilib::fail(UNILIB_INVALID_ARGUMENT, what);
}

// Copies the answer into a buffer the caller releases with deleteBuffer. A NUL
// follows the bytes so that text answers can be read as C strings.
int32_t handOver(const std::string& bytes, char** buffer, int32_t* length) {
    char* copy = new (std::nothrow) char[bytes.size() + 1];
    if (copy == nullptr) {
        return outOfMemory();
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
        return invalidArgument("a missing argument");
    }
    try {
        std::string body;
        const int result = unilib::exchange(context->connection, request, body);
        if (result != UNILIB_OK || buffer == nullptr) {
            return result;
        }
        return handOver(body, buffer, length);
    } catch (...) {
        return outOfMemory();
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
        return invalidArgument("a missing argument");
    }
    try {
        std::string answer;
        const int result = (context->ipp.get()->*question)(answer);
        return result == UNILIB_OK ? handOver(answer, buffer, length) : result;
    } catch (...) {
        return outOfMemory();
    }
}

// The context of an "ipp://" or "ipps://" address: the host is resolved once, here.
int32_t makeIppContext(const std::string& ip, const std::string& language,
                       const unilib::Connection& callbacks, UnilibContext*& made) {
    const auto address = unilib::parseIppAddress(ip);
    if (!address) {
        return invalidArgument("the address is not ipp://HOST[:PORT][/PATH] nor ipps://...");
    }
    std::string reason;
    unilib::Connection connection = callbacks;
    connection.addresses = unilib::resolveHost(address->host, reason);
    if (connection.addresses.empty()) {
        return unilib::fail(UNILIB_NAME_NOT_RESOLVED, reason);
    }
    connection.host = address->host;
    connection.port = address->port;
    connection.transport = address->tls ? unilib::Transport::Tls : unilib::Transport::Plain;
    connection.pinFile = unilib::defaultPinFilePath();
    auto context = std::make_unique<UnilibContext>();
    context->connection = connection;
    context->language = language;
    context->ipp = std::make_unique<unilib::IppPrinter>(*address, connection, language);
    made = context.release();
    return UNILIB_OK;
}

int32_t query(UnilibHandle context, const char* operation, char** buffer, int32_t* length) {
    if (buffer == nullptr || length == nullptr) {
        return invalidArgument("a missing argument");
    }
    try {
        return perform(context, requestFor(context, operation), buffer, length);
    } catch (...) {
        return outOfMemory();
    }
}

}  // namespace

extern "C" {

int32_t createContext(const char* ip, const char* model, const char* language,
                      UnilibConnectCallback connect, UnilibDisconnectCallback disconnect,
                      UnilibSendCallback send, UnilibReceiveCallback receive,
                      UnilibHandle* context) {
    unilib::clearFailure();
    if (ip == nullptr || model == nullptr || language == nullptr || connect == nullptr ||
        disconnect == nullptr || send == nullptr || receive == nullptr || context == nullptr) {
        return invalidArgument("a missing argument");
    }
    try {
        unilib::Connection callbacks;
        callbacks.timeoutSeconds = configuredTimeoutSeconds();
        callbacks.connect = connect;
        callbacks.disconnect = disconnect;
        callbacks.send = send;
        callbacks.receive = receive;
        if (unilib::isIppAddress(ip)) {
            UnilibContext* made = nullptr;
            const int32_t result = makeIppContext(ip, language, callbacks, made);
            if (result != UNILIB_OK) {
                return result;
            }
            made->model = model;
            *context = made;
            return UNILIB_OK;
        }
        const auto address = unilib::parsePrinterAddress(ip);
        if (!address) {
            return invalidArgument(
                "the address is neither a.b.c.d[:PORT] nor ipp://HOST[:PORT][/PATH] nor ipps://...");
        }
        auto* made = new UnilibContext;
        made->connection = callbacks;
        made->connection.host = address->host;
        made->connection.addresses = {address->host};
        made->connection.port = address->port;
        made->model = model;
        made->language = language;
        *context = made;
        return UNILIB_OK;
    } catch (...) {
        return outOfMemory();
    }
}

void releaseContext(UnilibHandle* context) {
    if (context != nullptr) {
        delete *context;
        *context = nullptr;
    }
}

int32_t getLibVersion(char** text, int32_t* length) {
    unilib::clearFailure();
    if (text == nullptr || length == nullptr) {
        return UNILIB_INVALID_ARGUMENT;
    }
    try {
        return handOver(kVersion, text, length);
    } catch (...) {
        return outOfMemory();
    }
}

int32_t prepareToPrint(UnilibHandle context) {
    try {
        unilib::clearFailure();
        if (speaksIpp(context)) {
            return context->ipp->prepareToPrint();
        }
        return perform(context, requestFor(context, "PREPARE-TO-PRINT"), nullptr, nullptr);
    } catch (...) {
        return outOfMemory();
    }
}

int32_t wakePrinter(UnilibHandle context) {
    try {
        unilib::clearFailure();
        if (speaksIpp(context)) {
            return context->ipp->wake();
        }
        return perform(context, requestFor(context, "WAKE-PRINTER"), nullptr, nullptr);
    } catch (...) {
        return outOfMemory();
    }
}

int32_t getPrinterStatus(UnilibHandle context, char** buffer, int32_t* length) {
    unilib::clearFailure();
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::printerStatus, buffer, length);
    }
    return query(context, "GET-PRINTER-STATUS", buffer, length);
}

int32_t getMediaStatus(UnilibHandle context, char** buffer, int32_t* length) {
    unilib::clearFailure();
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::mediaStatus, buffer, length);
    }
    return query(context, "GET-MEDIA-STATUS", buffer, length);
}

int32_t getInkSystemStatus(UnilibHandle context, char** buffer, int32_t* length) {
    unilib::clearFailure();
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::inkSystemStatus, buffer, length);
    }
    return query(context, "GET-INK-SYSTEM-STATUS", buffer, length);
}

int32_t getMediaInformationCounter(UnilibHandle context, char** buffer, int32_t* length) {
    unilib::clearFailure();
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::mediaInformationCounter, buffer, length);
    }
    return query(context, "GET-MEDIA-INFORMATION-COUNTER", buffer, length);
}

int32_t getMediaInformation(UnilibHandle context, int32_t reserved, char** buffer,
                            int32_t* length) {
    unilib::clearFailure();
    if (reserved != 0) {
        return invalidArgument("the reserved argument is not 0");
    }
    if (speaksIpp(context)) {
        return ippQuery(context, &unilib::IppPrinter::mediaInformation, buffer, length);
    }
    return query(context, "GET-MEDIA-INFORMATION", buffer, length);
}

int32_t getFolderCapability(UnilibHandle context, char** buffer, int32_t* length,
                            const char* folder, const char* language) {
    unilib::clearFailure();
    if (context == nullptr || buffer == nullptr || length == nullptr || folder == nullptr ||
        language == nullptr) {
        return invalidArgument("a missing argument");
    }
    if (speaksIpp(context)) {
        return unilib::fail(UNILIB_NOT_SUPPORTED, "IPP printers have no folders");
    }
    try {
        unilib::PrinterRequest request{
            "GET-FOLDER-CAPABILITY",
            {{"model", context->model}, {"language", language}, {"folder", folder}}};
        return perform(context, request, buffer, length);
    } catch (...) {
        return outOfMemory();
    }
}

int32_t getIccProfile(UnilibHandle context, const char* mediaKey, const char* paperMode,
                      char** buffer, int32_t* length) {
    unilib::clearFailure();
    if (context == nullptr || buffer == nullptr || length == nullptr || mediaKey == nullptr ||
        paperMode == nullptr) {
        return invalidArgument("a missing argument");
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
        return outOfMemory();
    }
}

const char* unilibFailureReason(void) {
    return unilib::failureReason().c_str();
}

const char* unilibMissingAttributes(void) {
    return unilib::missingAttributes().c_str();
}

const char* unilibChangedCertificate(void) {
    return unilib::changedCertificate().c_str();
}

int32_t unilibTrustCertificate(const char* ip, const char* fingerprint) {
    unilib::clearFailure();
    if (ip == nullptr || fingerprint == nullptr) {
        return invalidArgument("a missing argument");
    }
    try {
        const auto address = unilib::parseIppAddress(ip);
        if (!address) {
            return invalidArgument("the address is not ipp://HOST[:PORT][/PATH] nor ipps://...");
        }
        const auto pin = unilib::parseFingerprint(fingerprint);
        if (!pin) {
            return invalidArgument(
                "the fingerprint is not 64 hexadecimal digits (pairs may be joined by ':')");
        }
        std::string reason;
        if (!unilib::CertificatePins(unilib::defaultPinFilePath())
                 .trust(unilib::pinKey(address->host, address->port), *pin, reason)) {
            return unilib::fail(UNILIB_TLS_FAILED, reason);
        }
        return UNILIB_OK;
    } catch (...) {
        return outOfMemory();
    }
}

void deleteBuffer(char** buffer) {
    if (buffer != nullptr) {
        delete[] * buffer;
        *buffer = nullptr;
    }
}

}  // extern "C"
