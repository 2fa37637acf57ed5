#pragma once

#include <QDateTime>
#include <QStringList>

#include "Form1.h"

namespace tablemend {

// Lets the automated tests drive the interactive window of the real program.
// Read from the environment only, and inert unless set:
//   TABLEMEND_TEST_DRIVE  comma-separated steps done once the database run is
//                         over: "clean" ticks "Clean Table", "ok" presses OK,
//                         "state=FILE" writes the list lines and the buttons'
//                         state to FILE, "screenshot=FILE" saves the window as
//                         a PNG, "close" closes the window.
//   TABLEMEND_TEST_NOW    a fixed local time (ISO 8601) used instead of the
//                         clock, for the dated backup names.
class TestDrive {
  public:
    static TestDrive fromEnvironment();

    Form1::Clock clock() const;
    void attach(Form1& form) const;

  private:
    static void perform(Form1& form, const QString& step);

    QStringList steps_;
    QDateTime fixedNow_;
};

}  // namespace tablemend
