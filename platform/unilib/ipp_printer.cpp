// An IPP printer behind the library's calls: which requests each call sends and what it returns.
#include "unilib/ipp_printer.h"

#include <utility>

#include "unilib/answer_reader.h"
#include "unilib/http_exchange.h"
#include "unilib/icc_profile_choice.h"
#include "unilib/ipp_answer.h"
#include "unilib/ipp_request.h"
#include "unilib/ipp_xml.h"
#include "unilib/profile_envelope.h"

namespace unilib {

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpServiceUnavailable = 503;
// Rendering grows an answer (escapes, Base64 of binary values); twice the
// body limit still bounds what one answer may cost.
constexpr std::size_t kMaxXmlBytes = 2 * AnswerReader::kMaxBodyBytes;
constexpr const char* kProfileNotFound = "PROFILE NOT FOUND";

int resultOf(IppXmlResult result) {
    switch (result) {
        case IppXmlResult::Ok:
            return UNILIB_OK;
        case IppXmlResult::TooLarge:
            return UNILIB_ANSWER_TOO_LARGE;
        case IppXmlResult::Malformed:
            break;
    }
    return UNILIB_MALFORMED_ANSWER;
}

// An HTTP status other than success: asleep as with the printer protocol, or refused.
int httpFailure(int status) {
    return status == kHttpServiceUnavailable ? UNILIB_PRINTER_ASLEEP : UNILIB_PRINTER_REFUSED;
}

std::string hostField(const std::string& host, unsigned port) {
    return host + ':' + std::to_string(port);
}

}  // namespace

IppPrinter::IppPrinter(IppAddress address, Connection connection, std::string language)
    : address_(std::move(address)),
      connection_(std::move(connection)),
      language_(std::move(language)) {}

int IppPrinter::ask(IppMessage request, IppMessage& answer) {
    if (!request) {
        return UNILIB_OUT_OF_MEMORY;
    }
    const int requestId = ippGetRequestId(request.get());
    const auto bytes = encodeIpp(request.get());
    if (!bytes) {
        return UNILIB_INVALID_ARGUMENT;
    }
    HttpAnswer http;
    const int result = httpExchange(
        connection_,
        httpPost(hostField(address_.host, address_.port), address_.path, "application/ipp", *bytes),
        http);
    if (result != UNILIB_OK) {
        return result;
    }
    if (http.status != kHttpOk) {
        return httpFailure(http.status);
    }
    answer = decodeIpp(http.body);
    if (!answer || ippGetRequestId(answer.get()) != requestId) {
        answer.reset();
        return UNILIB_MALFORMED_ANSWER;
    }
    // Held as a number: a printer may send any 16-bit status, most of which
    // ipp_status_t has no enumerator for.
    const int status = static_cast<int>(ippGetStatusCode(answer.get()));
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        return UNILIB_PRINTER_ASLEEP;  // what a printer in power saving answers
    }
    // 0x0000..0x00ff are the successful statuses.
    return status < 0x0100 ? UNILIB_OK : UNILIB_PRINTER_REFUSED;
}

int IppPrinter::askAttributes(const std::vector<const char*>& attributes, IppMessage& answer) {
    const IppRequestHeader header{printerUri(address_), language_, nextRequestId_++};
    return ask(getPrinterAttributesRequest(header, attributes), answer);
}

int IppPrinter::attributesXml(const std::vector<const char*>& attributes, std::string& xml) {
    IppMessage answer;
    const int result = askAttributes(attributes, answer);
    if (result != UNILIB_OK) {
        return result;
    }
    return resultOf(
        renderIppXml(answer.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, kMaxXmlBytes, xml));
}

int IppPrinter::printerStatus(std::string& xml) {
    return attributesXml({"printer-state", "printer-state-reasons", "printer-state-message",
                          "printer-is-accepting-jobs"},
                         xml);
}

int IppPrinter::mediaStatus(std::string& xml) {
    return attributesXml({"media-ready", "media-col-ready"}, xml);
}

int IppPrinter::inkSystemStatus(std::string& xml) {
    return attributesXml({"printer-supply", "printer-supply-description", "marker-colors",
                          "marker-high-levels", "marker-levels", "marker-low-levels",
                          "marker-names", "marker-types"},
                         xml);
}

int IppPrinter::mediaInformation(std::string& xml) {
    return attributesXml({"media-col-database", "media-type-supported", "media-source-supported"},
                         xml);
}

int IppPrinter::mediaInformationCounter(std::string& xml) {
    // Not every printer moves printer-config-change-time when media are
    // loaded (ippeveprinter does not), so the loaded media are part of the
    // counter: it changes whenever either does.
    return attributesXml(
        {"printer-config-change-time", "printer-config-change-date-time", "media-col-ready"}, xml);
}

int IppPrinter::prepareToPrint() {
    IppMessage state;
    int result = askAttributes({"printer-state", "printer-is-accepting-jobs"}, state);
    if (result != UNILIB_OK) {
        return result;
    }
    ipp_attribute_t* printerState = ippFindAttribute(state.get(), "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        ippFindAttribute(state.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if ((printerState != nullptr && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED) ||
        (accepting != nullptr && !ippGetBoolean(accepting, 0))) {
        return UNILIB_PRINTER_REFUSED;
    }
    const IppRequestHeader header{printerUri(address_), language_, nextRequestId_++};
    IppMessage validated;
    return ask(validateJobRequest(header), validated);
}

int IppPrinter::wake() {
    IppMessage answer;
    return askAttributes({"printer-state"}, answer);
}

int IppPrinter::iccProfile(const std::string& mediaKey, const std::string& paperMode,
                           std::string& envelope) {
    IppMessage answer;
    const int result = askAttributes({"printer-icc-profiles"}, answer);
    if (result != UNILIB_OK) {
        return result;
    }
    const auto url = findProfileUrl(answer.get(), wantedProfileName(mediaKey, paperMode));
    if (!url) {
        envelope = profileEnvelope(kProfileNotFound, {});
        return UNILIB_OK;
    }
    std::string profile;
    const int fetched = fetchProfile(*url, profile);
    if (fetched != UNILIB_OK) {
        return fetched;
    }
    envelope = profileEnvelope("OK", profile);
    return UNILIB_OK;
}

int IppPrinter::fetchProfile(const std::string& url, std::string& profile) {
    const auto location = profileLocation(url, address_.host, connection_.host);
    if (!location) {
        return UNILIB_MALFORMED_ANSWER;
    }
    Connection connection = connection_;
    connection.port = location->port;
    HttpAnswer http;
    const int result =
        httpExchange(connection, httpGet(hostField(location->host, location->port), location->path),
                     http);
    if (result != UNILIB_OK) {
        return result;
    }
    if (http.status != kHttpOk) {
        return httpFailure(http.status);
    }
    profile = std::move(http.body);
    return UNILIB_OK;
}

}  // namespace unilib
