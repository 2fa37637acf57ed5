// Why the last call of this thread failed, and what a printer left out of an answer.
#pragma once

#include <string>
#include <vector>

namespace unilib {

// Each C call starts by clearing both; the code that decides a failure
// names its reason, as libcups keeps cupsLastErrorString() per thread.
void clearFailure();

// Records `reason` for the current call and returns `result`, so that a
// failure reads `return fail(UNILIB_..., "why")`. The first reason of a call
// wins: it is the cause, later ones are consequences.
int fail(int result, const std::string& reason);

const std::string& failureReason();

// The attributes a successful answer lacked, recorded only when it had none
// of its call's main attributes (a print server's queue answers thinly).
void setMissingAttributes(const std::vector<std::string>& names);
const std::string& missingAttributes();

// The fingerprint of a certificate refused because another one is trusted
// for the printer, for the user who wants to accept it.
void setChangedCertificate(const std::string& fingerprint);
const std::string& changedCertificate();

}  // namespace unilib
