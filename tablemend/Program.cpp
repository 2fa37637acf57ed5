// The program from its command line to its exit status, with the seams a test build uses.
#include "Program.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "UnexpectedStop.h"
#include "inkharbor_version.h"

namespace tablemend {

namespace {

// The unattended check shows no window and must also run where there is no
// display, e.g. from a service or a remote shell. The window needs one:
// without, it would wait unseen for an OK nobody can press.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int runProgram(int argc, char** argv, const ProgramHooks& hooks) try {
    // The one argument that does not select the unattended check: it opens no
    // database and needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tablemend %s\n", INKHARBOR_VERSION);
        return 0;
    }
    // Qt removes its own options from argv; the mode depends on whether the
    // tool was given any argument at all, so look before Qt does.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (!hasDisplay()) {
        if (argc <= 1) {
            std::fputs(
                "tablemend: no display to show the window on; give any argument "
                "(e.g. \"tablemend check\") for the unattended check.\n",
                stderr);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    Form1::Clock clock = hooks.clock;
    if (!clock) {
        clock = [] { return QDateTime::currentDateTime(); };
    }
    Form1 form(QCoreApplication::applicationDirPath(), std::move(clock));
    if (hooks.windowMade) {
        hooks.windowMade(form);
    }
    form.Form_Load(arguments);
    if (form.ended()) {
        return form.exitStatus();
    }
    form.show();
    return app.exec();
} catch (...) {
    // "current_error" still names the database that was in progress.
    reportUnexpectedStop();
    return 1;
}

}  // namespace tablemend
