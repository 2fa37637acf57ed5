// An lcms2 context of one report, collecting lcms2's complaints for our messages.
#include "lcms_session.h"

namespace profilereport {

LcmsSession::LcmsSession() : context_(cmsCreateContext(nullptr, this)) {
    if (context_ != nullptr) {
        cmsSetLogErrorHandlerTHR(context_, &LcmsSession::record);
    }
}

LcmsSession::~LcmsSession() {
    if (context_ != nullptr) {
        cmsDeleteContext(context_);
    }
}

std::string LcmsSession::takeLastError() {
    std::string text;
    text.swap(lastError_);
    return text;
}

void LcmsSession::record(cmsContext context, cmsUInt32Number, const char* text) {
    auto* session = static_cast<LcmsSession*>(cmsGetContextUserData(context));
    if (session != nullptr && text != nullptr) {
        session->lastError_ = text;
    }
}

}  // namespace profilereport
