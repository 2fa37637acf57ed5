// The IPP requests we send, encoded by libcups.
#pragma once

#include <cups/ipp.h>

#include <optional>
#include <string>
#include <vector>

#include "unilib/ipp_message.h"

namespace unilib {

// What every request of ours carries: the printer's URI, the language of
// texts in the answer (the caller's language, e.g. "de-DE" becomes "de-de")
// and the request id that the answer must echo.
struct IppRequestHeader {
    std::string printerUri;
    std::string language;
    int requestId = 1;
};

// Get-Printer-Attributes asking for exactly the given attributes.
IppMessage getPrinterAttributesRequest(const IppRequestHeader& header,
                                       const std::vector<const char*>& attributes);
// Validate-Job: would the printer take a job now?
IppMessage validateJobRequest(const IppRequestHeader& header);

// The message's bytes in IPP's binary encoding (libcups writes them).
std::optional<std::string> encodeIpp(ipp_t* message);

// A natural-language value made from the caller's language text: lower case,
// letters, digits and '-' only; anything else is "en".
std::string naturalLanguage(const std::string& language);

}  // namespace unilib
