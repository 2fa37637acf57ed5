// mediaprobe's entry point: --help, --version and --trust-certificate, otherwise one run.
#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "inkharbor_version.h"
#include "mediaprobe_run.h"
#include "unilib/unilib.h"
#include "usage.h"

namespace {

// The user's deliberate acceptance of a printer's new TLS certificate.
int trustCertificate(const QString& address, const QString& fingerprint) {
    if (unilibTrustCertificate(address.toLatin1().constData(), fingerprint.toLatin1().constData()) !=
        UNILIB_OK) {
        std::fprintf(stderr, "mediaprobe: %s\n", unilibFailureReason());
        return 1;
    }
    std::printf("mediaprobe: the certificate SHA256 %s is trusted for %s\n",
                fingerprint.toLatin1().constData(), address.toLatin1().constData());
    return 0;
}

int run(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Only as the sole word: anywhere else these words keep their old meaning
    // (skipped, or an option's value), and a request for help writes no log.
    if (arguments.size() == 2 && arguments[1] == "--help") {
        mediaprobe::printHelp();
        return 0;
    }
    if (arguments.size() == 2 && arguments[1] == "--version") {
        std::printf("mediaprobe %s\n", INKHARBOR_VERSION);
        return 0;
    }
    if (arguments.size() == 4 && arguments[1] == "--trust-certificate") {
        return trustCertificate(arguments[2], arguments[3]);
    }
    return mediaprobe::runMediaprobe(arguments, QCoreApplication::applicationDirPath());
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is the program's only answer besides its files: no
    // failure, not even running out of memory, may end it any other way.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mediaprobe: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "mediaprobe: unexpected failure\n");
    }
    return 1;
}
