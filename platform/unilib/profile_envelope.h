// The printer protocol's profile answer, made for a profile fetched over IPP.
#pragma once

#include <string>
#include <string_view>

namespace unilib {

// The answer the printer protocol gives to a profile request, made for a
// profile that arrived some other way: a SOAP envelope whose
// GET-PROFILE-RESPONSE carries the outcome and, for "OK", the profile in
// Base64. Callers of getIccProfile read one format whatever the printer speaks.
std::string profileEnvelope(std::string_view outcome, std::string_view profile);

}  // namespace unilib
