// The tool's only window: the list of outcomes, "Clean Table" and OK over the database run.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "DatabaseMaintenance.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace tablemend {

// Shows the database run of the program's folder (or, started with
// arguments, runs the check hidden) and lists the outcome. Each control
// carries its name as its object name.
class Form1 : public QWidget, private OutcomeList {
  public:
    using Clock = DatabaseMaintenance::Clock;

    Form1(QString folder, Clock clock, QWidget* parent = nullptr);

    // Start-up. With arguments (any, empty ones included) the run happens
    // here, hidden, and ended() is true afterwards; otherwise the run waits
    // for the window's activation.
    void Form_Load(const QStringList& arguments);
    void Form_Activate();
    void Command1_Click();
    void Command2_Click();
    // Backup and clean-up of "code.mdb"; false, with nothing deleted, when
    // the backup could not be made.
    bool cancella(QString& failure);

    bool ended() const { return ended_; }
    // 0 when every listed database passed the check, 1 otherwise.
    int exitStatus() const { return exitStatus_; }

    // Called once the database run of the interactive mode is over.
    void setAfterRun(std::function<void()> afterRun) { afterRun_ = std::move(afterRun); }

  protected:
    bool event(QEvent* event) override;

  private:
    void add(const QString& line) override;
    void letWindowCatchUp() override;
    void centreOnScreen();

    DatabaseMaintenance maintenance_;
    bool commandLineMode_ = false;  // started with any argument, an empty one included
    bool runOnActivate_ = false;
    bool ended_ = false;
    int exitStatus_ = 0;
    std::function<void()> afterRun_;

    // Owned by the window.
    QListWidget* List1;
    QCheckBox* Check1;
    QPushButton* Command2;
    QPushButton* Command1;
    QListWidget* File1;
};

}  // namespace tablemend
