// An IPP printer behind the library's calls: which requests each call sends and what it returns.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "unilib/http_exchange.h"
#include "unilib/ipp_address.h"
#include "unilib/ipp_message.h"
#include "unilib/ipp_request.h"
#include "unilib/printer_exchange.h"

namespace unilib {

// An IPP printer (IPP Everywhere, PWG 5100.x) behind the library's calls.
// Each call sends one or two IPP requests through the connection callbacks
// and returns a Unilib result with its reason (failure.h); answers are
// rendered as XML (see ipp_xml.h), the stored profile as the printer
// protocol's SOAP envelope. README.md lists which attributes each call asks for.
class IppPrinter {
  public:
    // connection.addresses are those the address's host stands for.
    IppPrinter(IppAddress address, Connection connection, std::string language);

    int printerStatus(std::string& xml);
    int mediaStatus(std::string& xml);
    int inkSystemStatus(std::string& xml);
    int mediaInformation(std::string& xml);
    int mediaInformationCounter(std::string& xml);
    int iccProfile(const std::string& mediaKey, const std::string& paperMode,
                   std::string& envelope);
    int prepareToPrint();
    int wake();

  private:
    using MakeRequest = std::function<IppMessage(const IppRequestHeader&)>;

    // What one call asks for; `main` counts the leading attributes that make
    // the answer worth having (all missing: a thin answer, noted).
    struct Question {
        std::vector<const char*> attributes;
        std::size_t main;
    };

    // Sends the request and decodes the answer; UNILIB_OK only for an IPP
    // success status, with the answer in `answer`.
    int ask(const MakeRequest& make, IppMessage& answer);
    // One HTTP POST of an IPP request to where the printer is now: over TLS
    // after a 426, and to the place one redirect on its own host names.
    int post(const MakeRequest& make, int requestId, HttpAnswer& http);
    int followRedirect(const std::string& location);
    int askAttributes(const std::vector<const char*>& attributes, IppMessage& answer);
    // Get-Printer-Attributes rendered as XML.
    int attributesXml(const Question& question, std::string& xml);
    int fetchProfile(const std::string& url, std::string& profile);
    bool overTls() const { return connection_.transport != Transport::Plain; }

    IppAddress address_;
    Connection connection_;
    std::string language_;
    int nextRequestId_ = 1;
    bool redirected_ = false;
};

}  // namespace unilib
