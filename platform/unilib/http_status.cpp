// What an HTTP status other than success means for a call, with its reason.
#include "unilib/http_status.h"

#include "unilib/failure.h"
#include "unilib/unilib.h"

namespace unilib {

namespace {

const char* statusName(int status) {
    switch (status) {
        case 101: return "Switching Protocols";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 413: return "Request Entity Too Large";
        case 415: return "Unsupported Media Type";
        case 426: return "Upgrade Required";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return nullptr;
    }
}

}  // namespace

std::string httpStatusText(int status) {
    const char* name = statusName(status);
    return "HTTP " + std::to_string(status) + (name != nullptr ? std::string(" ") + name : "");
}

int httpStatusFailure(int status) {
    if (status == 503) {
        return fail(UNILIB_PRINTER_ASLEEP, "the printer is asleep (" + httpStatusText(status) + ")");
    }
    if (status == 401) {
        return fail(UNILIB_PRINTER_REFUSED,
                    "the printer requires authentication (" + httpStatusText(status) + ")");
    }
    return fail(UNILIB_PRINTER_REFUSED, "the printer answered " + httpStatusText(status));
}

}  // namespace unilib
