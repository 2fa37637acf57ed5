// Runs of the real program in a temporary copy of its folder.
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTextStream>
#include <filesystem>

namespace tablemend::testing {

namespace {

// Ends with the test: a window left behind by a test that CTest ended would
// wait for ever.
class ChildProcess : public QProcess {
  protected:
    void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

}  // namespace

ProgramFolder::ProgramFolder() {
    std::filesystem::copy_file(TABLEMEND_BINARY, folder_.file("tablemend"));
    std::filesystem::copy_file(TABLEMEND_DRIVEN_BINARY, folder_.file("tablemend-driven"));
}

ProgramFolder::Run ProgramFolder::run(const QStringList& arguments,
                                      const QMap<QString, QString>& environment,
                                      const QString& wrapper, Build build,
                                      const std::function<void(pid_t)>& whileRunning) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config_.path().string()));
    // Leaks inside Qt's font and platform plugins are not ours to mend.
    env.insert("LSAN_OPTIONS", "print_suppressions=0:suppressions=" TABLEMEND_LSAN_SUPPRESSIONS);
    env.remove("TABLEMEND_TEST_DRIVE");
    env.remove("TABLEMEND_TEST_NOW");
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isNull()) {
            env.remove(it.key());
        } else {
            env.insert(it.key(), it.value());
        }
    }
    ChildProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(folder_.path().string()));
    const QString program = path(build == Build::Installed ? "tablemend" : "tablemend-driven");
    if (wrapper.isEmpty()) {
        process.start(program, arguments);
    } else {
        process.start("/bin/bash", QStringList{"-c", wrapper, program} + arguments);
    }
    if (whileRunning && process.waitForStarted(-1)) {
        whileRunning(static_cast<pid_t>(process.processId()));
    }
    // No limit of its own: a run that never ends is ended with the test by
    // CTest's TIMEOUT.
    Run result;
    result.finished = process.waitForFinished(-1);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QStringList ProgramFolder::runInteractive(const QString& steps,
                                          const QMap<QString, QString>& environment,
                                          const QString& wrapper, Run* outcome) const {
    const QString stateFile = QString::fromStdString(config_.file("state.txt"));
    QFile::remove(stateFile);
    QMap<QString, QString> env = environment;
    env.insert("TABLEMEND_TEST_DRIVE",
               (steps.isEmpty() ? QString() : steps + ",") + "state=" + stateFile + ",close");
    const Run result = run({}, env, wrapper, Build::Driven);
    EXPECT_TRUE(result.finished) << "the window did not close";
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    if (outcome != nullptr) {
        *outcome = result;
    }
    QFile file(stateFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << "no window state written";
    QStringList lines;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        lines << in.readLine();
    }
    return lines;
}

QVariant ProgramFolder::currentError() const {
    const QString file = QString::fromStdString(config_.file("inkharbor.conf"));
    if (!QFile::exists(file)) {
        return {};
    }
    QSettings settings(file, QSettings::IniFormat);
    return settings.value("ctrldb/current_error");
}

}  // namespace tablemend::testing
