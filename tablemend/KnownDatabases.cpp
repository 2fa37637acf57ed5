// Which files of the folder are the workstation databases the tool looks after.
#include "KnownDatabases.h"

#include <QDir>
#include <QStringList>

namespace tablemend {

namespace {
const char kKnownNames[] =
    ":code.mdb:codeSD.mdb:DBcode.mdb:HFmulti.mdb:LogHF.mdb:Pre-Set.mdb:processp.mdb:";
}

bool isKnownDatabase(const QString& fileName) {
    // Compared name by name: on this platform a file name may itself contain
    // ':' and must not match across two listed names.
    const QStringList names = QString::fromLatin1(kKnownNames).split(':', Qt::SkipEmptyParts);
    return names.contains(fileName, Qt::CaseInsensitive);
}

QString findInFolder(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (dir.exists(fileName)) {
        return fileName;
    }
    const QStringList entries = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return {};
}

}  // namespace tablemend
