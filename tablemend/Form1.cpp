#include "Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "DatabaseBackup.h"
#include "KnownDatabases.h"
#include "TableCleanup.h"

namespace tablemend {

namespace {

// The window was laid out in twips; 15 twips make a pixel at 96 dpi.
QRect twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

const QString kMainDatabase = QStringLiteral("code.mdb");
constexpr long long kReportsKept = 200;

QFont dialogFont(bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);  // where that font is missing
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

Form1::Form1(QString folder, Clock clock, QWidget* parent)
    : QWidget(parent),
      folder_(std::move(folder)),
      clock_(std::move(clock)),
      List1(new QListWidget(this)),
      Check1(new QCheckBox(QStringLiteral("Clean Table"), this)),
      Command2(new QPushButton(QStringLiteral("OK"), this)),
      Command1(new QPushButton(QStringLiteral("Attiva"), this)),
      File1(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("tablemend"));
    setFixedSize(twips(0, 0, 6810, 3075).size());
    setFont(dialogFont(false));
    setAutoFillBackground(true);
    paint(this, QPalette::Window, QColor(0, 0, 128));

    List1->setGeometry(twips(90, 210, 6600, 2400));
    List1->setFont(dialogFont(true));
    List1->setSelectionMode(QAbstractItemView::NoSelection);
    List1->setFocusPolicy(Qt::NoFocus);
    paint(List1, QPalette::Base, Qt::black);
    paint(List1, QPalette::Text, QColor(0, 255, 0));

    Check1->setGeometry(twips(90, 2700, 1695, 255));
    paint(Check1, QPalette::WindowText, Qt::white);
    Check1->setChecked(false);

    Command2->setGeometry(twips(5475, 2655, 1215, 375));
    Command2->setEnabled(false);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    Command1->setGeometry(twips(4140, 2655, 1215, 375));
    Command1->setVisible(false);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // Only enumerates the folder; kept outside the client area.
    File1->setGeometry(twips(7200, 0, 1215, 1500));
}

void Form1::Form_Load(const QStringList& arguments) {
    // Whether there are arguments, not what they say: joined, a single empty
    // argument would read as no command line at all.
    commandLineMode_ = !arguments.isEmpty();
    centreOnScreen();
    if (commandLineMode()) {
        hide();
        Command1_Click();
        ended_ = true;
        return;
    }
    runOnActivate_ = true;
}

void Form1::Form_Activate() {
    if (!runOnActivate_) {
        return;
    }
    runOnActivate_ = false;
    Command1_Click();
    if (afterRun_) {
        afterRun_();
    }
}

bool Form1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) {
        Form_Activate();
    } else if (event->type() == QEvent::Show && runOnActivate_) {
        // A window that is shown but never given the focus (no window
        // manager) must still start its run.
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
    return handled;
}

void Form1::Command1_Click() {
    File1->clear();
    File1->addItems(QDir(folder_).entryList({QStringLiteral("*.mdb")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase));
    for (int i = 0; i < File1->count(); ++i) {
        QCoreApplication::processEvents();
        const QString name = File1->item(i)->text();
        if (!isKnownDatabase(name)) {
            continue;
        }
        currentError_.store(name);
        const std::string path = QFile::encodeName(pathOf(name)).toStdString();
        dao::DaoError error;
        if (commandLineMode()) {
            engine_.OpenDatabase(path, error).reset();
        } else {
            error = engine_.RepairDatabase(path);
        }
        addLine(name, error);
        if (error.failed()) {
            if (commandLineMode()) {
                // Callers and scripts must see that a database failed.
                exitStatus_ = 1;
                ended_ = true;
                return;
            }
            continue;
        }
        currentError_.store(QString());
    }
    Command2->setEnabled(true);
    if (commandLineMode()) {
        ended_ = true;
    }
}

void Form1::Command2_Click() {
    if (Check1->isChecked()) {
        // Nothing else may start while the clean-up and repair run.
        Command2->setEnabled(false);
        QString backupFailure;
        const bool backedUp = cancella(backupFailure);
        QCoreApplication::processEvents();
        QString name = findInFolder(folder_, kMainDatabase);
        if (name.isEmpty()) {
            name = kMainDatabase;
        }
        const dao::DaoError repair =
            engine_.RepairDatabase(QFile::encodeName(pathOf(name)).toStdString());
        Command2->setEnabled(true);
        if (!backedUp || repair.failed()) {
            // The user has to see this before the window goes; a second OK
            // closes it unless "Clean Table" is ticked again.
            if (!backedUp) {
                addFailure(name, backupFailure);
            }
            if (repair.failed()) {
                addLine(name, repair);
            }
            Check1->setChecked(false);
            return;
        }
    }
    close();
}

bool Form1::cancella(QString& failure) {
    QString name = findInFolder(folder_, kMainDatabase);
    const BackupResult backup =
        makeBackup(folder_, name.isEmpty() ? kMainDatabase : name, clock_());
    if (!backup.made) {
        failure = backup.description;
        return false;
    }
    // From here on an error ends the clean-up without a word; the repair that
    // follows still runs.
    dao::DaoError error;
    std::unique_ptr<dao::Database> database =
        engine_.OpenDatabase(QFile::encodeName(pathOf(name)).toStdString(), error);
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

QString Form1::pathOf(const QString& name) const {
    return QDir(folder_).filePath(name);
}

void Form1::addLine(const QString& name, const dao::DaoError& error) {
    if (error.failed()) {
        addFailure(name, QString::fromStdString(error.description));
    } else {
        List1->addItem(name + QStringLiteral(" - OK"));
    }
}

void Form1::addFailure(const QString& name, const QString& description) {
    List1->addItem(name + QStringLiteral(" - Error: ") + description);
}

void Form1::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
}

}  // namespace tablemend
