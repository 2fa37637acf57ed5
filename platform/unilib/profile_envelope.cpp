// The printer protocol's profile answer, made for a profile fetched over IPP.
#include "unilib/profile_envelope.h"

#include "base64/base64.h"

namespace unilib {

std::string profileEnvelope(std::string_view outcome, std::string_view profile) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<SOAP-ENV:Body><GET-PROFILE-RESPONSE outcome=\"";
    text += outcome;  // a fixed text of ours, nothing to escape
    text += "\">";
    if (!profile.empty()) {
        text += "<ProfileContents>" + encodeBase64(profile) + "</ProfileContents>";
    }
    text += "</GET-PROFILE-RESPONSE></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    return text;
}

}  // namespace unilib
