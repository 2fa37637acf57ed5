// The IPP requests we send, encoded by libcups.
#include "unilib/ipp_request.h"

#include <cstring>

namespace unilib {

namespace {

constexpr const char* kUserName = "unilib";

// Starts a request of ours with its operation attributes in IPP's required order.
IppMessage newRequest(ipp_op_t operation, const IppRequestHeader& header) {
    IppMessage request(ippNew());
    if (!request) {
        return request;
    }
    ippSetVersion(request.get(), 2, 0);
    ippSetOperation(request.get(), operation);
    ippSetRequestId(request.get(), header.requestId);
    const std::string language = naturalLanguage(header.language);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr,
                 "utf-8");
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_LANGUAGE,
                 "attributes-natural-language", nullptr, language.c_str());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 header.printerUri.c_str());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 kUserName);
    return request;
}

// libcups writes through a callback; this one appends to a string.
ssize_t appendTo(void* target, ipp_uchar_t* data, size_t size) {
    try {
        static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), size);
        return static_cast<ssize_t>(size);
    } catch (...) {
        return -1;
    }
}

}  // namespace

IppMessage getPrinterAttributesRequest(const IppRequestHeader& header,
                                       const std::vector<const char*>& attributes) {
    IppMessage request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, header);
    if (request) {
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      static_cast<int>(attributes.size()), nullptr, attributes.data());
    }
    return request;
}

IppMessage validateJobRequest(const IppRequestHeader& header) {
    return newRequest(IPP_OP_VALIDATE_JOB, header);
}

std::optional<std::string> encodeIpp(ipp_t* message) {
    if (message == nullptr) {
        return std::nullopt;
    }
    std::string bytes;
    ippSetState(message, IPP_STATE_IDLE);
    if (ippWriteIO(&bytes, appendTo, 1, nullptr, message) != IPP_STATE_DATA) {
        return std::nullopt;
    }
    return bytes;
}

std::string naturalLanguage(const std::string& language) {
    std::string value;
    for (const char c : language) {
        if (c >= 'A' && c <= 'Z') {
            value += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            value += c;
        } else {
            return "en";
        }
    }
    return value.empty() || value.size() > 63 || value.front() == '-' ? "en" : value;
}

}  // namespace unilib
