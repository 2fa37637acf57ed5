// The tool's work on the databases of its folder, apart from the window that shows it.
#include "DatabaseMaintenance.h"

#include <QDir>
#include <QFile>

#include "DatabaseBackup.h"
#include "KnownDatabases.h"
#include "TableCleanup.h"

namespace tablemend {

namespace {

const QString kMainDatabase = QStringLiteral("code.mdb");
constexpr long long kReportsKept = 200;

QString failureLine(const QString& name, const QString& description) {
    return name + QStringLiteral(" - Error: ") + description;
}

// Said right after the database's own line: the repair went through, but
// rows of the damaged original are only in the file beside it.
QString leftBehindLine(const QString& name, const dao::RepairReport& report) {
    const QString rows =
        report.rowsLeftBehind == 1
            ? QStringLiteral("1 row could not be put back; it is")
            : QStringLiteral("%1 rows could not be put back; they are").arg(report.rowsLeftBehind);
    return name + QStringLiteral(" - Warning: ") + rows + QStringLiteral(" kept in '") +
           QFile::decodeName(report.leftBehindIn.c_str()) +
           QStringLiteral("' (table lost_and_found).");
}

}  // namespace

DatabaseMaintenance::DatabaseMaintenance(QString folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

bool DatabaseMaintenance::processDatabases(const QStringList& fileNames, DatabaseAction action,
                                           OutcomeList& list) {
    for (const QString& name : fileNames) {
        list.letWindowCatchUp();
        if (!isKnownDatabase(name)) {
            continue;
        }
        currentError_.store(name);
        dao::DaoError error;
        dao::RepairReport report;
        if (action == DatabaseAction::Check) {
            engine_.OpenDatabase(pathOf(name), error).reset();
        } else {
            error = engine_.RepairDatabase(pathOf(name), report);
        }
        listOutcome(name, error, report, list);
        if (error.failed()) {
            if (action == DatabaseAction::Check) {
                return false;
            }
            continue;
        }
        currentError_.store(QString());
    }
    return true;
}

bool DatabaseMaintenance::backUpAndCleanMainDatabase(QString& failure) {
    const QString name = mainDatabaseName();
    const BackupResult backup = makeBackup(folder_, name, clock_());
    if (!backup.made) {
        failure = backup.description;
        return false;
    }
    // From here on an error ends the clean-up without a word; the repair that
    // follows still runs.
    dao::DaoError error;
    std::unique_ptr<dao::Database> database = engine_.OpenDatabase(pathOf(name), error);
    if (!database) {
        return true;
    }
    if (!deleteRowsAfter(*database, "select * from CODEST", 0) ||
        !deleteRowsAfter(*database, "select * from CODE", 0)) {
        return true;
    }
    deleteRowsAfter(*database, "select * from report order by id desc", kReportsKept);
    return true;
}

bool DatabaseMaintenance::repairMainDatabase(const std::optional<QString>& backupFailure,
                                             OutcomeList& list) {
    const QString name = mainDatabaseName();
    dao::RepairReport report;
    const dao::DaoError repair = engine_.RepairDatabase(pathOf(name), report);
    if (backupFailure) {
        list.add(failureLine(name, *backupFailure));
    }
    if (repair.failed()) {
        listOutcome(name, repair, report, list);
    } else if (report.rowsLeftBehind > 0) {
        list.add(leftBehindLine(name, report));
    }
    return !backupFailure && !repair.failed() && report.rowsLeftBehind == 0;
}

QString DatabaseMaintenance::mainDatabaseName() const {
    const QString name = findInFolder(folder_, kMainDatabase);
    return name.isEmpty() ? kMainDatabase : name;
}

std::string DatabaseMaintenance::pathOf(const QString& name) const {
    return QFile::encodeName(QDir(folder_).filePath(name)).toStdString();
}

void DatabaseMaintenance::listOutcome(const QString& name, const dao::DaoError& error,
                                      const dao::RepairReport& report, OutcomeList& list) const {
    if (error.failed()) {
        list.add(failureLine(name, QString::fromStdString(error.description)));
        return;
    }
    list.add(name + QStringLiteral(" - OK"));
    if (report.rowsLeftBehind > 0) {
        list.add(leftBehindLine(name, report));
    }
}

}  // namespace tablemend
