// The dated name of a backup of the main database.
#include "BackupName.h"

namespace tablemend {

QString backupFileName(const QDateTime& now) {
    // The pattern's "yyy" is two year digits followed by the unpadded day of
    // the year; that is what existing backups are called.
    const QDate date = now.date();
    const QTime time = now.time();
    return QStringLiteral("code_%1-%2-%3%4_%5_%6.mdb")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.dayOfYear())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace tablemend
