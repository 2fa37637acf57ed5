#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "CurrentErrorSetting.h"
#include "daoengine/DBEngine.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace tablemend {

class TestDrive;

// The tool's only window: repairs (or, started with arguments, only checks)
// the workstation databases of the program's folder and lists the outcome.
class Form1 : public QWidget {
  public:
    using Clock = std::function<QDateTime()>;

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
    friend class TestDrive;

    bool commandLineMode() const { return commandLineMode_; }
    QString pathOf(const QString& name) const;
    void addLine(const QString& name, const dao::DaoError& error);
    void addFailure(const QString& name, const QString& description);
    void centreOnScreen();

    QString folder_;
    Clock clock_;
    dao::DBEngine engine_;
    CurrentErrorSetting currentError_;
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
