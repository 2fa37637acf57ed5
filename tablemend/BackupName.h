// The dated name of a backup of the main database.
#pragma once

#include <QDateTime>
#include <QString>

namespace tablemend {

// "code_" + dd-mm-yy + day of the year + "_hh_mm" + ".mdb", the name under
// which the workstation finds the backups of its main database; e.g.
// 5 March 2024 09:07 gives "code_05-03-2465_09_07.mdb".
QString backupFileName(const QDateTime& now);

}  // namespace tablemend
