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
        if (action == DatabaseAction::Check) {
            engine_.OpenDatabase(pathOf(name), error).reset();
        } else {
            error = engine_.RepairDatabase(pathOf(name));
        }
        listOutcome(name, error, list);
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
    const dao::DaoError repair = engine_.RepairDatabase(pathOf(name));
    if (backupFailure) {
        list.add(failureLine(name, *backupFailure));
    }
    if (repair.failed()) {
        listOutcome(name, repair, list);
    }
    return !backupFailure && !repair.failed();
}

QString DatabaseMaintenance::mainDatabaseName() const {
    const QString name = findInFolder(folder_, kMainDatabase);
    return name.isEmpty() ? kMainDatabase : name;
}

std::string DatabaseMaintenance::pathOf(const QString& name) const {
    return QFile::encodeName(QDir(folder_).filePath(name)).toStdString();
}

void DatabaseMaintenance::listOutcome(const QString& name, const dao::DaoError& error,
                                      OutcomeList& list) const {
    if (error.failed()) {
        list.add(failureLine(name, QString::fromStdString(error.description)));
    } else {
        list.add(name + QStringLiteral(" - OK"));
    }
}

}  // namespace tablemend
