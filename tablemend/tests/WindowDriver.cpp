// Drives the window of the test build of tablemend from environment variables.
#include "WindowDriver.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace tablemend::testing {

namespace {

// The window's controls, found by the names they carry.
template <typename Control>
Control* control(Form1& form, const char* name) {
    return form.findChild<Control*>(QString::fromLatin1(name));
}

void writeState(Form1& form, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return;
    }
    const QListWidget* list = control<QListWidget>(form, "List1");
    const QPushButton* ok = control<QPushButton>(form, "Command2");
    const QCheckBox* clean = control<QCheckBox>(form, "Check1");
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (int i = 0; i < list->count(); ++i) {
        out << "line: " << list->item(i)->text() << '\n';
    }
    out << "Command2: " << (ok->isEnabled() ? "enabled" : "disabled") << '\n';
    out << "Check1: " << (clean->isChecked() ? "checked" : "unchecked") << '\n';
    out << "visible: " << (form.isVisible() ? "yes" : "no") << '\n';
}

}  // namespace

WindowDriver WindowDriver::fromEnvironment() {
    WindowDriver driver;
    const QString steps = qEnvironmentVariable("TABLEMEND_TEST_DRIVE");
    driver.steps_ = steps.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString now = qEnvironmentVariable("TABLEMEND_TEST_NOW");
    if (!now.isEmpty()) {
        driver.fixedNow_ = QDateTime::fromString(now, Qt::ISODate);
    }
    return driver;
}

ProgramHooks WindowDriver::hooks() const {
    ProgramHooks hooks;
    if (fixedNow_.isValid()) {
        hooks.clock = [now = fixedNow_] { return now; };
    }
    if (!steps_.isEmpty()) {
        hooks.windowMade = [steps = steps_](Form1& form) {
            form.setAfterRun([&form, steps] {
                // Queued, so that the steps run from the event loop as a
                // user's clicks would, not inside the activation that
                // started the run.
                QTimer::singleShot(0, &form, [&form, steps] {
                    for (const QString& step : steps) {
                        perform(form, step);
                    }
                });
            });
        };
    }
    return hooks;
}

void WindowDriver::perform(Form1& form, const QString& step) {
    if (step == QLatin1String("clean")) {
        control<QCheckBox>(form, "Check1")->setChecked(true);
    } else if (step == QLatin1String("ok")) {
        control<QPushButton>(form, "Command2")->click();
    } else if (step == QLatin1String("close")) {
        form.close();
    } else if (step.startsWith(QLatin1String("screenshot="))) {
        form.grab().save(step.mid(11), "PNG");
    } else if (step.startsWith(QLatin1String("state="))) {
        writeState(form, step.mid(6));
    }
}

}  // namespace tablemend::testing
