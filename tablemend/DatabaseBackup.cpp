// The dated backup copy of the main database, never overwriting an earlier one.
#include "DatabaseBackup.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "BackupName.h"

namespace tablemend {

namespace {

constexpr int kMaxBackupsPerMinute = 1000;

QString numbered(const QString& name, int n) {
    if (n == 1) {
        return name;
    }
    QString stem = name;
    stem.chop(4);  // ".mdb"
    return stem + QStringLiteral("_%1.mdb").arg(n);
}

// The copy must be on disk before the tables it preserves are emptied.
bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

BackupResult makeBackup(const QString& folder, const QString& sourceName, const QDateTime& now) {
    BackupResult result;
    const QDir dir(folder);
    const QString source = dir.filePath(sourceName);
    const QString base = backupFileName(now);
    if (!QFile::exists(source)) {
        result.fileName = base;
        result.description = QStringLiteral("Could not find file '%1'.").arg(source);
        return result;
    }
    for (int n = 1; n <= kMaxBackupsPerMinute; ++n) {
        result.fileName = numbered(base, n);
        const QString target = dir.filePath(result.fileName);
        if (QFile::exists(target)) {
            continue;
        }
        // QFile::copy writes to a temporary file and renames it without
        // replacing an existing one, so a failure leaves nothing half-written.
        QFile file(source);
        if (file.copy(target)) {
            if (!syncFile(target)) {
                QFile::remove(target);
                result.description =
                    QStringLiteral("The backup copy '%1' could not be saved.").arg(target);
                return result;
            }
            result.made = true;
            return result;
        }
        if (QFile::exists(target)) {
            continue;  // another backup took the name meanwhile
        }
        result.description = QStringLiteral("The backup copy '%1' could not be made: %2.")
                                 .arg(target, file.errorString());
        return result;
    }
    result.description = QStringLiteral("Too many backups of '%1' in one minute.").arg(source);
    return result;
}

}  // namespace tablemend
