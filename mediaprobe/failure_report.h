// How a failure reaches the user: its log line, its reason in the log and on standard error.
#pragma once

#include <QString>

#include "run_log.h"

namespace mediaprobe {

// The printer library's reason for its last failure, empty when it gave none.
QString libraryReason();

// Logs `line` (the run's fixed failure line, kept as it always was), then
// "Reason: REASON" as a line of its own when there is a reason, and prints
// the reason (or, without one, the line) on standard error.
void reportFailure(RunLog& log, const QString& line, const QString& reason);

// After a call refused for a changed TLS certificate: how to accept it on
// purpose, on standard error. Does nothing after any other failure.
void reportChangedCertificate(const QString& ip);

// After a call that succeeded but whose main attributes the printer did not
// report (a print server's queue answers thinly): names what is missing in
// the log and on standard error. Does nothing when nothing is missing.
void reportMissingAttributes(RunLog& log, const char* call);

}  // namespace mediaprobe
