// The tool's work on the databases of its folder, apart from the window that shows it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "CurrentErrorSetting.h"
#include "daoengine/DBEngine.h"

namespace tablemend {

// What is done to each known database of a run.
enum class DatabaseAction {
    Repair,  // interactive: check, compact, recover what a damaged file still holds
    Check,   // unattended: only open each one with a real check
};

// Where a run reports to: the window's list, and the window's chance to
// repaint between two databases.
class OutcomeList {
  public:
    virtual ~OutcomeList() = default;
    virtual void add(const QString& line) = 0;
    virtual void letWindowCatchUp() = 0;
};

// Repairs or checks the workstation databases of one folder, backs up and
// cleans the main database, and keeps the per-user setting that names the
// database in progress.
class DatabaseMaintenance {
  public:
    using Clock = std::function<QDateTime()>;

    DatabaseMaintenance(QString folder, Clock clock);

    const QString& folder() const { return folder_; }

    // Works through `fileNames` in their order, skipping names that are not
    // known databases, and lists one outcome per database. A check stops at
    // the first failure and returns false; a repair goes on with the next.
    bool processDatabases(const QStringList& fileNames, DatabaseAction action, OutcomeList& list);

    // The dated backup of the main database, then its working tables emptied.
    // False, with `failure` telling why and nothing deleted, when no backup
    // could be made; errors of the clean-up itself end it silently.
    bool backUpAndCleanMainDatabase(QString& failure);

    // The repair after the clean-up. Lists why the backup failed (when it
    // did) and then the repair's failure or the rows it left behind; true
    // when both went well and every row was put back.
    bool repairMainDatabase(const std::optional<QString>& backupFailure, OutcomeList& list);

  private:
    // The main database under whatever case its name has in the folder.
    QString mainDatabaseName() const;
    std::string pathOf(const QString& name) const;
    // The database's line, and after a repair that could not put back every
    // row it read, a line saying how many and where they are.
    void listOutcome(const QString& name, const dao::DaoError& error,
                     const dao::RepairReport& report, OutcomeList& list) const;

    QString folder_;
    Clock clock_;
    dao::DBEngine engine_;
    CurrentErrorSetting currentError_;
};

}  // namespace tablemend
