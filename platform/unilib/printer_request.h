// The printer protocol's request text: an HTTP POST carrying a SOAP element.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace unilib {

// One request of the protocol: a SOAP element named after the operation with
// its arguments as attributes.
struct PrinterRequest {
    std::string operation;                                       // e.g. "GET-PRINTER-STATUS"
    std::vector<std::pair<std::string, std::string>> arguments;  // Latin-1 values
};

// The whole HTTP/1.1 POST text for the request, or nothing when an argument
// holds a character XML cannot carry (a control character other than tab,
// line feed or carriage return).
std::optional<std::string> formatRequest(const PrinterRequest& request, const std::string& host,
                                         unsigned port);

}  // namespace unilib
