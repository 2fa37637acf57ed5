// Runs of the real program in a temporary copy of its folder.
#pragma once

#include <sys/types.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <string>

#include "SqliteFixture.h"

namespace tablemend::testing {

// A temporary copy of the program's folder (the program finds its databases
// beside itself) and a temporary per-user config folder, and runs of the real
// program in them without a display. Interactive runs use the test build,
// which is the installed program with a driver for its window.
class ProgramFolder {
  public:
    ProgramFolder();

    std::string file(const std::string& name) const { return folder_.file(name); }
    QString path(const std::string& name) const { return QString::fromStdString(file(name)); }
    std::vector<std::string> names() const { return folder_.names(); }

    struct Run {
        bool finished = false;  // started and ended (by itself or by a crash)
        int exitCode = -1;
        QString errors;  // the program's error stream
    };
    enum class Build { Installed, Driven };

    // `environment` is added to the program's; `wrapper` runs it through
    // "bash -c WRAPPER" with the program as $0; `whileRunning` is called with
    // its process id once it has started.
    Run run(const QStringList& arguments, const QMap<QString, QString>& environment = {},
            const QString& wrapper = QString(), Build build = Build::Installed,
            const std::function<void(pid_t)>& whileRunning = {}) const;

    // An interactive run that performs `steps` once the database run is over,
    // records the window's state and closes it. Returns the state lines.
    QStringList runInteractive(const QString& steps = QString(),
                               const QMap<QString, QString>& environment = {},
                               const QString& wrapper = QString(), Run* outcome = nullptr) const;

    // The "current_error" setting as the workstation reads it; null if never set.
    QVariant currentError() const;

  private:
    daotest::TempFolder folder_;
    daotest::TempFolder config_;
};

}  // namespace tablemend::testing
