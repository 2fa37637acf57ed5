#include <QCoreApplication>

#include "mediaprobe_run.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return mediaprobe::runMediaprobe(QCoreApplication::arguments(),
                                     QCoreApplication::applicationDirPath());
}
