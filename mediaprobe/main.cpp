// mediaprobe's entry point: --help and --version, otherwise one run.
#include <QCoreApplication>
#include <cstdio>

#include "inkharbor_version.h"
#include "mediaprobe_run.h"
#include "usage.h"

int main(int argc, char** argv) {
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
    return mediaprobe::runMediaprobe(arguments, QCoreApplication::applicationDirPath());
}
