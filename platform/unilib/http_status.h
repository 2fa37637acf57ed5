// What an HTTP status other than success means for a call, with its reason.
#pragma once

#include <string>

namespace unilib {

// "HTTP 404 Not Found" (the number alone for statuses without a name here).
std::string httpStatusText(int status);

// UNILIB_PRINTER_ASLEEP for 503 (a printer in power saving), otherwise
// UNILIB_PRINTER_REFUSED; the reason names the status, and 401 as "the
// printer requires authentication".
int httpStatusFailure(int status);

}  // namespace unilib
