// The command line parsed into options and one action, and the language normalised.
#pragma once

#include <QString>
#include <QStringList>

namespace mediaprobe {

enum Action {
    kMediaFileUpdate = 0,
    kPrepare = 1,
    kGetStatus = 2,
    kGetDatVersion = 3,
    kGetFolderCapability = 4,
    kGetMediaInformation = 5,
    kGetMediaInformationCounter = 6,
    kGetProfile = 7,
    kWake = 8,
};

struct CommandLine {
    QString ip;
    QString output;
    QString mediaFolder;
    QString model;
    QString mediaKey;
    QString paperMode;
    QString language;
    int action = kMediaFileUpdate;
    bool invalid = false;
};

// words holds the program name first, as the command line gave it.
CommandLine parseCommandLine(const QStringList& words);

// One of the seven languages the printer knows; anything else is "en-US".
QString normalisedLanguage(const QString& language);

}  // namespace mediaprobe
