// The printer protocol's request text: an HTTP POST carrying a SOAP element.
#include "unilib/printer_request.h"

#include "unilib/latin1.h"
#include "unilib/xml_escape.h"

namespace unilib {

namespace {

// Latin-1 in, UTF-8 XML attribute text out.
bool appendAttributeValue(std::string& out, const std::string& value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (const char* entity = xmlEscape(c)) {
            out += entity;
        } else if (byte < 0x20 || byte == 0x7f) {
            return false;
        } else {
            out += latin1ToUtf8(std::string_view(&c, 1));
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> formatRequest(const PrinterRequest& request, const std::string& host,
                                         unsigned port) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<SOAP-ENV:Body><";
    body += request.operation;
    for (const auto& [name, value] : request.arguments) {
        body += ' ';
        body += name;
        body += "=\"";
        if (!appendAttributeValue(body, value)) {
            return std::nullopt;
        }
        body += '"';
    }
    body += "/></SOAP-ENV:Body></SOAP-ENV:Envelope>";

    std::string text = "POST /unilib HTTP/1.1\r\nHost: ";
    text += host;
    text += ':';
    text += std::to_string(port);
    text += "\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"";
    text += request.operation;
    text += "\"\r\nContent-Length: ";
    text += std::to_string(body.size());
    text += "\r\nConnection: close\r\n\r\n";
    text += body;
    return text;
}

}  // namespace unilib
