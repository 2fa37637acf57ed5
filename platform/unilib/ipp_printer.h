// An IPP printer behind the library's calls: which requests each call sends and what it returns.
#pragma once

#include <string>
#include <vector>

#include "unilib/ipp_address.h"
#include "unilib/ipp_message.h"
#include "unilib/printer_exchange.h"

namespace unilib {

// An IPP printer (IPP Everywhere, PWG 5100.x) behind the library's calls.
// Each call sends one or two IPP requests through the connection callbacks
// and returns a Unilib result; answers are rendered as XML (see ipp_xml.h),
// the stored profile as the printer protocol's SOAP envelope. README.md lists
// which attributes each call asks for.
class IppPrinter {
  public:
    // connection.host is the IPv4 address the address's host stands for.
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
    // Sends the request and decodes the answer; UNILIB_OK only for an IPP
    // success status, with the answer in `answer`.
    int ask(IppMessage request, IppMessage& answer);
    int askAttributes(const std::vector<const char*>& attributes, IppMessage& answer);
    // Get-Printer-Attributes rendered as XML.
    int attributesXml(const std::vector<const char*>& attributes, std::string& xml);
    int fetchProfile(const std::string& url, std::string& profile);

    IppAddress address_;
    Connection connection_;
    std::string language_;
    int nextRequestId_ = 1;
};

}  // namespace unilib
