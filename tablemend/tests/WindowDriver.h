// Drives the window of the test build of tablemend from environment variables.
#pragma once

#include <QDateTime>
#include <QStringList>

#include "Program.h"

namespace tablemend::testing {

// Lets the automated tests drive the interactive window of the real program.
// Read from the environment only, and inert unless set:
//   TABLEMEND_TEST_DRIVE  comma-separated steps done once the database run is
//                         over: "clean" ticks "Clean Table", "ok" presses OK,
//                         "state=FILE" writes the list lines and the buttons'
//                         state to FILE, "screenshot=FILE" saves the window as
//                         a PNG, "close" closes the window.
//   TABLEMEND_TEST_NOW    a fixed local time (ISO 8601) used instead of the
//                         clock, for the dated backup names.
class WindowDriver {
  public:
    static WindowDriver fromEnvironment();

    ProgramHooks hooks() const;

  private:
    static void perform(Form1& form, const QString& step);

    QStringList steps_;
    QDateTime fixedNow_;
};

}  // namespace tablemend::testing
