// The per-user setting that names the database in progress.
#pragma once

#include <QString>

namespace tablemend {

// The per-user setting in which the workstation finds the database whose
// repair or check did not finish: application "inkharbor", section "ctrldb",
// key "current_error". On Linux it is the file $XDG_CONFIG_HOME/inkharbor.conf
// (~/.config/inkharbor.conf when the variable is unset).
class CurrentErrorSetting {
  public:
    // Written through to the file at once: the value must survive a crash
    // during the repair that follows.
    void store(const QString& databaseName);
    QString value() const;
};

}  // namespace tablemend
