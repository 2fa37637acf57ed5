// The tool's only window: the list of outcomes, "Clean Table" and OK over the database run.
#include "Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "UnexpectedStop.h"

namespace tablemend {

namespace {

// The window was laid out in twips; 15 twips make a pixel at 96 dpi.
QRect twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

QFont dialogFont(bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);  // where that font is missing
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

void setPaletteColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Qt cannot carry an exception through its event loop: one that reaches a
// handler ends the program instead, with a message and status 1.
template <typename Handler>
void guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        reportUnexpectedStop();
        QCoreApplication::exit(1);
    }
}

}  // namespace

Form1::Form1(QString folder, Clock clock, QWidget* parent)
    : QWidget(parent),
      maintenance_(std::move(folder), std::move(clock)),
      List1(new QListWidget(this)),
      Check1(new QCheckBox(QStringLiteral("Clean Table"), this)),
      Command2(new QPushButton(QStringLiteral("OK"), this)),
      Command1(new QPushButton(QStringLiteral("Attiva"), this)),
      File1(new QListWidget(this)) {
    // The controls keep the names the workstation's tools know them by.
    setObjectName(QStringLiteral("Form1"));
    List1->setObjectName(QStringLiteral("List1"));
    Check1->setObjectName(QStringLiteral("Check1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1->setObjectName(QStringLiteral("Command1"));
    File1->setObjectName(QStringLiteral("File1"));

    setWindowTitle(QStringLiteral("tablemend"));
    setFixedSize(twips(0, 0, 6810, 3075).size());
    setFont(dialogFont(false));
    setAutoFillBackground(true);
    setPaletteColour(this, QPalette::Window, QColor(0, 0, 128));

    List1->setGeometry(twips(90, 210, 6600, 2400));
    List1->setFont(dialogFont(true));
    List1->setSelectionMode(QAbstractItemView::NoSelection);
    List1->setFocusPolicy(Qt::NoFocus);
    setPaletteColour(List1, QPalette::Base, Qt::black);
    setPaletteColour(List1, QPalette::Text, QColor(0, 255, 0));

    Check1->setGeometry(twips(90, 2700, 1695, 255));
    setPaletteColour(Check1, QPalette::WindowText, Qt::white);
    Check1->setChecked(false);

    Command2->setGeometry(twips(5475, 2655, 1215, 375));
    Command2->setEnabled(false);
    connect(Command2, &QPushButton::clicked, this,
            [this] { guarded([this] { Command2_Click(); }); });

    Command1->setGeometry(twips(4140, 2655, 1215, 375));
    Command1->setVisible(false);
    connect(Command1, &QPushButton::clicked, this,
            [this] { guarded([this] { Command1_Click(); }); });

    // Only enumerates the folder; kept outside the client area.
    File1->setGeometry(twips(7200, 0, 1215, 1500));
}

void Form1::Form_Load(const QStringList& arguments) {
    // Whether there are arguments, not what they say: joined, a single empty
    // argument would read as no command line at all.
    commandLineMode_ = !arguments.isEmpty();
    centreOnScreen();
    if (commandLineMode_) {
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
        guarded([this] { Form_Activate(); });
    } else if (event->type() == QEvent::Show && runOnActivate_) {
        // A window that is shown but never given the focus (no window
        // manager) must still start its run.
        QTimer::singleShot(0, this, [this] { guarded([this] { Form_Activate(); }); });
    }
    return handled;
}

void Form1::Command1_Click() {
    File1->clear();
    File1->addItems(
        QDir(maintenance_.folder())
            .entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    QStringList names;
    for (int i = 0; i < File1->count(); ++i) {
        names << File1->item(i)->text();
    }
    const DatabaseAction action = commandLineMode_ ? DatabaseAction::Check : DatabaseAction::Repair;
    if (!maintenance_.processDatabases(names, action, *this)) {
        // Callers and scripts must see that a database failed.
        exitStatus_ = 1;
        ended_ = true;
        return;
    }
    Command2->setEnabled(true);
    if (commandLineMode_) {
        ended_ = true;
    }
}

void Form1::Command2_Click() {
    if (Check1->isChecked()) {
        // Nothing else may start while the clean-up and repair run.
        Command2->setEnabled(false);
        QString failure;
        const std::optional<QString> backupFailure =
            cancella(failure) ? std::nullopt : std::optional<QString>(failure);
        QCoreApplication::processEvents();
        const bool done = maintenance_.repairMainDatabase(backupFailure, *this);
        Command2->setEnabled(true);
        if (!done) {
            // The user has to see this before the window goes; a second OK
            // closes it unless "Clean Table" is ticked again.
            Check1->setChecked(false);
            return;
        }
    }
    close();
}

bool Form1::cancella(QString& failure) {
    return maintenance_.backUpAndCleanMainDatabase(failure);
}

void Form1::add(const QString& line) {
    List1->addItem(line);
}

void Form1::letWindowCatchUp() {
    QCoreApplication::processEvents();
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
