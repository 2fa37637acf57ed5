// The per-user setting that names the database in progress.
#include "CurrentErrorSetting.h"

#include <QSettings>

namespace tablemend {

namespace {
const QString kApplication = QStringLiteral("inkharbor");
const QString kKey = QStringLiteral("ctrldb/current_error");
}  // namespace

void CurrentErrorSetting::store(const QString& databaseName) {
    QSettings settings(QSettings::UserScope, kApplication);
    settings.setValue(kKey, databaseName);
    settings.sync();
}

QString CurrentErrorSetting::value() const {
    QSettings settings(QSettings::UserScope, kApplication);
    return settings.value(kKey).toString();
}

}  // namespace tablemend
