// The simulated printer's answers: the operation a request names and the fixture that answers it.
#include "printer_answers.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "base64/base64.h"

namespace simulator {

namespace {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string framed(int status, const char* reason, const std::string& body,
                   const char* type = "application/octet-stream") {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

std::string profileAnswer(const SimulatorOptions& options) {
    const auto profile = readFile(options.profile);
    if (options.profile.empty() || !profile) {
        return framed(404, "Not Found", "");
    }
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
        "<SOAP-ENV:Body>\n<GET-PROFILE-RESPONSE outcome=\"" +
        options.outcome + "\">\n";
    if (!options.noProfileContents) {
        body += "<ProfileContents>";
        body += options.base64Lines ? "\n" : "";
        body += encodeBase64(*profile, options.base64Lines ? 76 : 0);
        body += "</ProfileContents>\n";
    }
    body += "</GET-PROFILE-RESPONSE>\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
    if (options.malformedXml) {
        body = body.substr(0, body.size() / 2) + "<unclosed attr=>";
    }
    return framed(200, "OK", body, "text/xml; charset=utf-8");
}

}  // namespace

std::string operationOf(const std::string& requestBody) {
    const std::string marker = "<SOAP-ENV:Body><";
    const std::size_t at = requestBody.find(marker);
    if (at == std::string::npos) {
        return {};
    }
    std::string name;
    for (std::size_t i = at + marker.size(); i < requestBody.size(); ++i) {
        const char c = requestBody[i];
        if (!((c >= 'A' && c <= 'Z') || c == '-')) {
            break;
        }
        name += c;
    }
    return name;
}

std::string answerFor(const SimulatorOptions& options, const std::string& operation) {
    static const std::map<std::string, std::string> kFixtureFiles = {
        {"GET-PRINTER-STATUS", "printer-status.xml"},
        {"GET-MEDIA-STATUS", "media-status.xml"},
        {"GET-INK-SYSTEM-STATUS", "ink-system-status.xml"},
        {"GET-MEDIA-INFORMATION", "media-information.xml"},
        {"GET-MEDIA-INFORMATION-COUNTER", "media-information-counter.xml"},
        {"GET-FOLDER-CAPABILITY", "folder-capability.xml"},
    };
    if (!options.rawAnswer.empty()) {
        return readFile(options.rawAnswer).value_or("");
    }
    if (operation == options.failOperation) {
        return framed(500, "Internal Error", "");
    }
    if (!options.answerBody.empty()) {
        return framed(200, "OK", readFile(options.answerBody).value_or(""));
    }
    if (options.sleeping && operation == "GET-PRINTER-STATUS") {
        return framed(503, "Printer Asleep", "");
    }
    if (operation == "PREPARE-TO-PRINT" || operation == "WAKE-PRINTER") {
        return framed(200, "OK", "");
    }
    if (operation == "GET-PROFILE") {
        return profileAnswer(options);
    }
    const auto file = kFixtureFiles.find(operation);
    if (file == kFixtureFiles.end()) {
        return framed(400, "Bad Request", "");
    }
    const auto body = readFile(options.fixtures + "/" + file->second);
    return body ? framed(200, "OK", *body, "text/xml; charset=utf-8")
                : framed(404, "Not Found", "");
}

}  // namespace simulator
