// How a failure reaches the user: its log line, its reason in the log and on standard error.
#include "failure_report.h"

#include <cstdio>

#include "unilib/unilib.h"

namespace mediaprobe {

QString libraryReason() {
    return QString::fromUtf8(unilibFailureReason());
}

void reportFailure(RunLog& log, const QString& line, const QString& reason) {
    log.write(line);
    if (!reason.isEmpty()) {
        log.write(QString("Reason: %1 \n").arg(reason));
    }
    const QString shown = reason.isEmpty() ? line.trimmed() : reason;
    std::fprintf(stderr, "mediaprobe: %s\n", shown.toLocal8Bit().constData());
}

void reportChangedCertificate(const QString& ip) {
    const char* fingerprint = unilibChangedCertificate();
    if (*fingerprint != '\0') {
        std::fprintf(stderr,
                     "mediaprobe: if the printer's certificate was replaced on purpose, accept the "
                     "new one with:\n  mediaprobe --trust-certificate %s %s\n",
                     ip.toLocal8Bit().constData(), fingerprint);
    }
}

void reportMissingAttributes(RunLog& log, const char* call) {
    const QString missing = QString::fromUtf8(unilibMissingAttributes());
    if (missing.isEmpty()) {
        return;
    }
    const QString text = QString("%1: the printer did not report %2").arg(call, missing);
    log.write(text + " \n");
    std::fprintf(stderr, "mediaprobe: %s\n", text.toLocal8Bit().constData());
}

}  // namespace mediaprobe
