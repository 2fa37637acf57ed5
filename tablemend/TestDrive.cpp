#include "TestDrive.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace tablemend {

TestDrive TestDrive::fromEnvironment() {
    TestDrive drive;
    const QString steps = qEnvironmentVariable("TABLEMEND_TEST_DRIVE");
    drive.steps_ = steps.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString now = qEnvironmentVariable("TABLEMEND_TEST_NOW");
    if (!now.isEmpty()) {
        drive.fixedNow_ = QDateTime::fromString(now, Qt::ISODate);
    }
    return drive;
}

Form1::Clock TestDrive::clock() const {
    if (fixedNow_.isValid()) {
        return [now = fixedNow_] { return now; };
    }
    return [] { return QDateTime::currentDateTime(); };
}

void TestDrive::attach(Form1& form) const {
    if (steps_.isEmpty()) {
        return;
    }
    form.setAfterRun([&form, steps = steps_] {
        // Queued, so that the steps run from the event loop as a user's
        // clicks would, not inside the activation that started the run.
        QTimer::singleShot(0, &form, [&form, steps] {
            for (const QString& step : steps) {
                perform(form, step);
            }
        });
    });
}

void TestDrive::perform(Form1& form, const QString& step) {
    if (step == QLatin1String("clean")) {
        form.Check1->setChecked(true);
    } else if (step == QLatin1String("ok")) {
        form.Command2->click();
    } else if (step == QLatin1String("close")) {
        form.close();
    } else if (step.startsWith(QLatin1String("screenshot="))) {
        form.grab().save(step.mid(11), "PNG");
    } else if (step.startsWith(QLatin1String("state="))) {
        QFile file(step.mid(6));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            return;
        }
        QTextStream out(&file);
        out.setCodec("UTF-8");
        for (int i = 0; i < form.List1->count(); ++i) {
            out << "line: " << form.List1->item(i)->text() << '\n';
        }
        out << "Command2: " << (form.Command2->isEnabled() ? "enabled" : "disabled") << '\n';
        out << "Check1: " << (form.Check1->isChecked() ? "checked" : "unchecked") << '\n';
        out << "visible: " << (form.isVisible() ? "yes" : "no") << '\n';
    }
}

}  // namespace tablemend
