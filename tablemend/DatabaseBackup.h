// The dated backup copy of the main database, never overwriting an earlier one.
#pragma once

#include <QDateTime>
#include <QString>

namespace tablemend {

struct BackupResult {
    bool made = false;
    QString fileName;     // the backup's name in the folder
    QString description;  // why no backup was made
};

// Copies `sourceName` of `folder` to the dated backup name of `now`. A second
// backup in the same minute gets "_2", "_3", ... before ".mdb" instead of
// replacing the first; an existing file is never overwritten and a failed
// copy leaves no partial file behind.
BackupResult makeBackup(const QString& folder, const QString& sourceName, const QDateTime& now);

}  // namespace tablemend
