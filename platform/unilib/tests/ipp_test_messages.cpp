#include "ipp_test_messages.h"

#include <algorithm>
#include <cstring>

namespace ipptest {

namespace {

ssize_t appendTo(void* target, ipp_uchar_t* data, size_t size) {
    static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
}

struct Source {
    const std::string* bytes;
    std::size_t at = 0;
};

ssize_t readFrom(void* source, ipp_uchar_t* buffer, size_t size) {
    auto& from = *static_cast<Source*>(source);
    const std::size_t count = std::min(size, from.bytes->size() - from.at);
    std::memcpy(buffer, from.bytes->data() + from.at, count);
    from.at += count;
    return static_cast<ssize_t>(count);
}

}  // namespace

std::string encode(ipp_t* message) {
    std::string bytes;
    ippSetState(message, IPP_STATE_IDLE);
    ippWriteIO(&bytes, appendTo, 1, nullptr, message);
    return bytes;
}

unilib::IppMessage decode(const std::string& bytes) {
    unilib::IppMessage message(ippNew());
    Source source{&bytes};
    if (ippReadIO(&source, readFrom, 1, nullptr, message.get()) != IPP_STATE_DATA) {
        message.reset();
    }
    return message;
}

std::string answer(ipp_status_t status, int requestId, const std::function<void(ipp_t*)>& fill) {
    unilib::IppMessage message(ippNew());
    ippSetVersion(message.get(), 2, 0);
    ippSetStatusCode(message.get(), status);
    ippSetRequestId(message.get(), requestId);
    ippAddString(message.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr,
                 "utf-8");
    ippAddString(message.get(), IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language",
                 nullptr, "en");
    if (fill) {
        fill(message.get());
    }
    return encode(message.get());
}

std::vector<std::string> keywords(ipp_t* message, const char* name) {
    std::vector<std::string> values;
    ipp_attribute_t* attr = ippFindAttribute(message, name, IPP_TAG_KEYWORD);
    for (int i = 0; attr != nullptr && i < ippGetCount(attr); ++i) {
        values.emplace_back(ippGetString(attr, i, nullptr));
    }
    return values;
}

std::string httpAnswer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: application/ipp\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunkedHttpAnswer(int status, const std::string& body, std::size_t chunk) {
    std::string text =
        "HTTP/1.1 " + std::to_string(status) + " X\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::size_t count = std::min(chunk, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", count);
        text += size + body.substr(at, count) + "\r\n";
    }
    return text + "0\r\n\r\n";
}

}  // namespace ipptest
