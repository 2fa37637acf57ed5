// An IPP printer behind the library's calls: which requests each call sends and what it returns.
#include "unilib/ipp_printer.h"

#include <utility>

#include "unilib/answer_reader.h"
#include "unilib/channel.h"
#include "unilib/failure.h"
#include "unilib/host_name.h"
#include "unilib/http_status.h"
#include "unilib/icc_profile_choice.h"
#include "unilib/ipp_answer.h"
#include "unilib/ipp_xml.h"
#include "unilib/profile_envelope.h"

namespace unilib {

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpUpgradeRequired = 426;
// Rendering grows an answer (escapes, Base64 of binary values); twice the
// body limit still bounds what one answer may cost.
constexpr std::size_t kMaxXmlBytes = 2 * AnswerReader::kMaxBodyBytes;
constexpr const char* kProfileNotFound = "PROFILE NOT FOUND";
constexpr std::size_t kMaxQuotedBytes = 200;

int resultOf(IppXmlResult result) {
    switch (result) {
        case IppXmlResult::Ok:
            return UNILIB_OK;
        case IppXmlResult::TooLarge:
            return fail(UNILIB_ANSWER_TOO_LARGE, "the printer's answer is too large to write");
        case IppXmlResult::Malformed:
            break;
    }
    return fail(UNILIB_MALFORMED_ANSWER,
                "the printer's answer holds an attribute whose name cannot be written");
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A printer's own text, fit to quote in a reason: printable ASCII, short.
std::string quoted(const char* text) {
    std::string safe;
    for (const char* c = text; *c != '\0' && safe.size() < kMaxQuotedBytes; ++c) {
        safe += *c >= ' ' && *c < 0x7f ? *c : '?';
    }
    return safe;
}

// The IPP status of an answer that is no success, named as IPP names it.
int ippStatusFailure(ipp_t* answer) {
    // Held as a number: a printer may send any 16-bit status, most of which
    // ipp_status_t has no enumerator for.
    const int status = static_cast<int>(ippGetStatusCode(answer));
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(status));
    std::string what = "IPP " + std::string(ippErrorString(static_cast<ipp_status_t>(status)));
    if (what.find("0x") == std::string::npos) {
        what += std::string(" (") + code + ")";
    }
    if (ipp_attribute_t* message =
            ippFindAttribute(answer, "status-message", IPP_TAG_TEXT);
        message != nullptr && ippGetString(message, 0, nullptr) != nullptr) {
        what += ": \"" + quoted(ippGetString(message, 0, nullptr)) + "\"";
    }
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        return fail(UNILIB_PRINTER_ASLEEP, "the printer is asleep (" + what + ")");
    }
    if (status == IPP_STATUS_ERROR_NOT_AUTHENTICATED) {
        return fail(UNILIB_PRINTER_REFUSED, "the printer requires authentication (" + what + ")");
    }
    return fail(UNILIB_PRINTER_REFUSED, "the printer refused the request: " + what);
}

// Where a redirect points: "ipp", "ipps", "http" or "https" URLs (the last
// two name the same IPP service, with HTTP's default ports), or a path on
// the same printer.
std::optional<IppAddress> redirectTarget(const std::string& location, const IppAddress& from) {
    if (!location.empty() && location.front() == '/') {
        IppAddress target = from;
        target.path = location;
        return isUriPath(location, false) ? std::optional<IppAddress>(target) : std::nullopt;
    }
    const std::size_t colon = location.find("://");
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string scheme = lowerAscii(location.substr(0, colon));
    const bool web = scheme == "http" || scheme == "https";
    if (!web && scheme != "ipp" && scheme != "ipps") {
        return std::nullopt;
    }
    const bool tls = scheme == "https" || scheme == "ipps";
    auto target = parseIppAddress((tls ? "ipps" : "ipp") + location.substr(colon));
    if (target && web) {
        // Without a port the web schemes mean 80 and 443.
        const std::string rest = location.substr(colon + 3);
        const std::string written = rest.substr(0, rest.find('/'));
        const bool hasPort = written.find(':', written.rfind(']') == std::string::npos
                                                  ? 0
                                                  : written.rfind(']')) != std::string::npos;
        if (!hasPort) {
            target->port = tls ? 443 : 80;
        }
    }
    return target;
}

}  // namespace

IppPrinter::IppPrinter(IppAddress address, Connection connection, std::string language)
    : address_(std::move(address)),
      connection_(std::move(connection)),
      language_(std::move(language)) {}

int IppPrinter::post(const MakeRequest& make, int requestId, HttpAnswer& http) {
    for (;;) {
        const IppMessage request = make({printerUri(address_), language_, requestId});
        if (!request) {
            return fail(UNILIB_OUT_OF_MEMORY, "no memory for the IPP request");
        }
        const auto bytes = encodeIpp(request.get());
        if (!bytes) {
            return fail(UNILIB_INVALID_ARGUMENT, "the IPP request cannot be encoded");
        }
        const std::string path = address_.path;
        const Connection& connection = connection_;
        const int result = httpExchange(
            connection_,
            [&](const std::string& connected) {
                return httpPost(hostField(connection, connected), path, "application/ipp", *bytes);
            },
            http);
        if (result != UNILIB_OK) {
            return result;
        }
        if (http.status == kHttpUpgradeRequired && connection_.transport == Transport::Plain) {
            // As libcups does: a new connection, switched to TLS before the request.
            connection_.transport = Transport::TlsUpgrade;
            continue;
        }
        if (isRedirect(http.status)) {
            if (const int followed = followRedirect(http.location); followed != UNILIB_OK) {
                return followed;
            }
            continue;
        }
        return UNILIB_OK;
    }
}

int IppPrinter::followRedirect(const std::string& location) {
    const std::string shown = quoted(location.c_str());
    if (redirected_) {
        return fail(UNILIB_PRINTER_REFUSED,
                    "the printer redirected a second time (to " + shown + "); one redirect is followed");
    }
    const auto target = redirectTarget(location, address_);
    if (!target) {
        return fail(UNILIB_MALFORMED_ANSWER,
                    "the printer redirected to \"" + shown + "\", which is no printer address");
    }
    if (!isOwnHost(target->host, connection_.host, connection_.addresses)) {
        return fail(UNILIB_PRINTER_REFUSED, "the printer redirected to another host (" + shown +
                                                "); only its own host is followed");
    }
    if (overTls() && !target->tls) {
        return fail(UNILIB_PRINTER_REFUSED,
                    "the printer redirected from TLS to plain IPP (" + shown + "); refused");
    }
    redirected_ = true;
    if (target->tls) {
        connection_.transport = Transport::Tls;
    }
    if (isDottedIpv4(target->host) || isIpv6Literal(target->host)) {
        connection_.addresses = {target->host};
    }
    connection_.host = target->host;
    connection_.port = target->port;
    address_ = *target;
    return UNILIB_OK;
}

int IppPrinter::ask(const MakeRequest& make, IppMessage& answer) {
    const int requestId = nextRequestId_++;
    HttpAnswer http;
    const int result = post(make, requestId, http);
    if (result != UNILIB_OK) {
        return result;
    }
    if (http.status != kHttpOk) {
        return httpStatusFailure(http.status);
    }
    answer = decodeIpp(http.body);
    if (!answer) {
        return fail(UNILIB_MALFORMED_ANSWER, "the printer's answer is not a whole IPP message");
    }
    if (ippGetRequestId(answer.get()) != requestId) {
        answer.reset();
        return fail(UNILIB_MALFORMED_ANSWER, "the printer's answer is for another request");
    }
    // 0x0000..0x00ff are the successful statuses.
    if (static_cast<int>(ippGetStatusCode(answer.get())) < 0x0100) {
        return UNILIB_OK;
    }
    const int refused = ippStatusFailure(answer.get());
    answer.reset();
    return refused;
}

int IppPrinter::askAttributes(const std::vector<const char*>& attributes, IppMessage& answer) {
    return ask(
        [&attributes](const IppRequestHeader& header) {
            return getPrinterAttributesRequest(header, attributes);
        },
        answer);
}

int IppPrinter::attributesXml(const Question& question, std::string& xml) {
    IppMessage answer;
    const int result = askAttributes(question.attributes, answer);
    if (result != UNILIB_OK) {
        return result;
    }
    std::vector<std::string> missing;
    std::size_t mainFound = 0;
    for (std::size_t i = 0; i < question.attributes.size(); ++i) {
        if (ippFindAttribute(answer.get(), question.attributes[i], IPP_TAG_ZERO) == nullptr) {
            missing.emplace_back(question.attributes[i]);
        } else if (i < question.main) {
            ++mainFound;
        }
    }
    if (mainFound == 0) {
        setMissingAttributes(missing);
    }
    return resultOf(
        renderIppXml(answer.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, kMaxXmlBytes, xml));
}

int IppPrinter::printerStatus(std::string& xml) {
    return attributesXml({{"printer-state", "printer-state-reasons", "printer-state-message",
                           "printer-is-accepting-jobs", "printer-alert", "printer-alert-description"},
                          1},
                         xml);
}

int IppPrinter::mediaStatus(std::string& xml) {
    return attributesXml({{"media-ready", "media-col-ready", "printer-input-tray"}, 3}, xml);
}

int IppPrinter::inkSystemStatus(std::string& xml) {
    return attributesXml({{"printer-supply", "marker-levels", "printer-supply-description",
                           "marker-colors", "marker-high-levels", "marker-low-levels",
                           "marker-names", "marker-types", "marker-message"},
                          2},
                         xml);
}

int IppPrinter::mediaInformation(std::string& xml) {
    return attributesXml({{"media-col-database", "media-supported", "media-size-supported",
                           "media-type-supported", "media-source-supported"},
                          3},
                         xml);
}

int IppPrinter::mediaInformationCounter(std::string& xml) {
    // Not every printer moves printer-config-change-time when media are
    // loaded (ippeveprinter does not), so the loaded media are part of the
    // counter: it changes whenever either does.
    return attributesXml(
        {{"printer-config-change-time", "printer-config-change-date-time", "media-col-ready"}, 2},
        xml);
}

int IppPrinter::prepareToPrint() {
    IppMessage state;
    int result = askAttributes(
        {"printer-state", "printer-is-accepting-jobs", "printer-state-reasons",
         "printer-state-message"},
        state);
    if (result != UNILIB_OK) {
        return result;
    }
    ipp_attribute_t* printerState = ippFindAttribute(state.get(), "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        ippFindAttribute(state.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    const bool stopped =
        printerState != nullptr && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
    const bool refusing = accepting != nullptr && !ippGetBoolean(accepting, 0);
    if (stopped || refusing) {
        std::string why = stopped ? "the printer is stopped" : "the printer is not accepting jobs";
        ipp_attribute_t* reasons = ippFindAttribute(state.get(), "printer-state-reasons", IPP_TAG_ZERO);
        for (int i = 0; reasons != nullptr && i < ippGetCount(reasons) && i < 8; ++i) {
            if (const char* reason = ippGetString(reasons, i, nullptr)) {
                why += (i == 0 ? " (" : ", ") + quoted(reason);
                why += i + 1 == ippGetCount(reasons) || i == 7 ? ")" : "";
            }
        }
        ipp_attribute_t* message = ippFindAttribute(state.get(), "printer-state-message", IPP_TAG_TEXT);
        if (message != nullptr && ippGetString(message, 0, nullptr) != nullptr &&
            *ippGetString(message, 0, nullptr) != '\0') {
            why += ": \"" + quoted(ippGetString(message, 0, nullptr)) + "\"";
        }
        return fail(UNILIB_PRINTER_REFUSED, why);
    }
    IppMessage validated;
    return ask(validateJobRequest, validated);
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
    const auto location = profileLocation(url, overTls(), connection_.host, connection_.addresses);
    if (!location) {
        return fail(UNILIB_MALFORMED_ANSWER,
                    "the printer's profile-url \"" + quoted(url.c_str()) + "\" is not " +
                        (overTls() ? "https" : "http") + " on the printer's own host; not fetched");
    }
    Connection connection = connection_;
    connection.host = location->host;
    if (isDottedIpv4(location->host) || isIpv6Literal(location->host)) {
        connection.addresses = {location->host};
    }
    connection.port = location->port;
    connection.transport = location->tls ? Transport::Tls : Transport::Plain;
    HttpAnswer http;
    const int result = httpExchange(
        connection,
        [&](const std::string& connected) {
            return httpGet(hostField(connection, connected), location->path);
        },
        http);
    if (result != UNILIB_OK) {
        return result;
    }
    if (http.status != kHttpOk) {
        return httpStatusFailure(http.status);
    }
    profile = std::move(http.body);
    return UNILIB_OK;
}

}  // namespace unilib
