// Why the last call of this thread failed, and what a printer left out of an answer.
#include "unilib/failure.h"

namespace unilib {

namespace {

thread_local std::string reason;
thread_local std::string missing;
thread_local std::string changed;

}  // namespace

void clearFailure() {
    reason.clear();
    missing.clear();
    changed.clear();
}

int fail(int result, const std::string& text) {
    try {
        if (reason.empty()) {
            reason = text;
        }
    } catch (...) {
        // Without memory for the reason the result still tells what happened.
    }
    return result;
}

const std::string& failureReason() {
    return reason;
}

void setMissingAttributes(const std::vector<std::string>& names) {
    missing.clear();
    for (const std::string& name : names) {
        missing += (missing.empty() ? "" : ", ") + name;
    }
}

const std::string& missingAttributes() {
    return missing;
}

void setChangedCertificate(const std::string& fingerprint) {
    changed = fingerprint;
}

const std::string& changedCertificate() {
    return changed;
}

}  // namespace unilib
