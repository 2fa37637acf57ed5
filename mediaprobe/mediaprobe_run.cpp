// One run of mediaprobe from the command line to the exit code: log, library, context, action.
#include "mediaprobe_run.h"

#include <QDir>

#include "command_line.h"
#include "connection_callbacks.h"
#include "failure_report.h"
#include "mediadrv/mediadrv.h"
#include "printer_actions.h"
#include "run_log.h"
#include "sockets/tcp_socket.h"
#include "unilib/unilib.h"
#include "unilib_buffer.h"
#include "usage.h"

namespace mediaprobe {

namespace {

constexpr int kFailure = 1;

class ContextGuard {
  public:
    ContextGuard() = default;
    ~ContextGuard() { releaseContext(&context_); }
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;
    UnilibHandle* address() { return &context_; }
    UnilibHandle get() const { return context_; }

  private:
    UnilibHandle context_ = nullptr;
};

QString logPath(const CommandLine& line, const QString& programFolder) {
    const QString folder = line.mediaFolder.isEmpty() ? programFolder : line.mediaFolder;
    return folder + QDir::separator() + "logfile.txt";
}

// The folder itself was made before the log was opened.
void configureDriverFolder(const CommandLine& line, RunLog& log) {
    if (MEDIADRV_ConfigureRasterFileDataFolderPath(line.mediaFolder.toUtf8().constData()) ==
        MEDIADRV_OK) {
        log.write(QString("MEDIADRV FileDataFolderPath: %1 \n").arg(line.mediaFolder));
    } else {
        log.write(QString("MEDIADRV_ConfigureRasterFileDataFolderPath Failed - path: %1 \n")
                      .arg(line.mediaFolder));
    }
}

}  // namespace

int runMediaprobe(const QStringList& arguments, const QString& programFolder) {
    const CommandLine line = parseCommandLine(arguments);
    const bool mediaFileUpdate = !line.invalid && line.action == kMediaFileUpdate;
    if (mediaFileUpdate) {
        // The log lives in the media folder; made first, so that this run's log is kept.
        QDir().mkpath(line.mediaFolder);
    }

    RunLog log(logPath(line, programFolder));
    log.write("Init Log \n");
    if (line.invalid) {
        log.write("invalid parameters");
    }
    log.write(QString("command: %1\n").arg(line.action + 1));
    log.write(QString("ip: %1\n").arg(line.ip));
    log.write(QString("dat file path: %1\n").arg(line.mediaFolder));
    log.write(QString("output: %1\n").arg(line.output));
    log.write(QString("print model: %1\n").arg(line.model));
    if (line.invalid) {
        log.close();
        printUsage();
        return kFailure;
    }

    if (mediaFileUpdate) {
        configureDriverFolder(line, log);
    }

    if (sockets::startup(2, 2) != 0) {
        log.write("Error initializing WinSock \n");
        log.close();
        return kFailure;
    }
    log.write("WinSock OK\n");

    {
        UnilibBuffer version;
        if (getLibVersion(version.data(), version.length()) == UNILIB_OK) {
            log.write(QString("UniLib Version: %1 \n").arg(QString::fromLatin1(version.view())));
        }
    }

    const QByteArray language = normalisedLanguage(line.language).toLatin1();
    ContextGuard context;
    const int32_t created =
        createContext(line.ip.toLatin1().constData(), line.model.toLatin1().constData(),
                      language.constData(), fnCbIO_Connect, fnCbIO_Disconnect, fnCbIO_Send,
                      fnCbIO_Recv, context.address());
    if (created != UNILIB_OK) {
        reportFailure(log, "Error Creating Context \n", libraryReason());
        log.close();
        if (created == UNILIB_INVALID_ARGUMENT) {
            printUsage();  // an address the program cannot use is an invalid parameter
        }
        return kFailure;
    }
    log.write("Context Created \n");
    return runPrinterAction(line, context.get(), log);
}

}  // namespace mediaprobe
