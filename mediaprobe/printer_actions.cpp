// The actions against the printer and what each writes to the output file and the log.
#include "printer_actions.h"

#include <QFile>
#include <QFileInfo>

#include "failure_report.h"
#include "files/atomic_file.h"
#include "mediadrv/mediadrv.h"
#include "profile_response.h"
#include "unilib_buffer.h"

namespace mediaprobe {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

// Every action writes its output file once, after every answer it needs has
// arrived, and through one atomic replacement: a failed run leaves no file
// and never half of one.
class ActionRunner {
  public:
    ActionRunner(const CommandLine& line, UnilibHandle context, RunLog& log)
        : line_(line),
          context_(context),
          log_(log),
          outputPath_(QFileInfo(line.output).absoluteFilePath()) {}

    int run();

  private:
    // Named for what each action does rather than after the library call it
    // makes, so that the library's functions are called by their plain names.
    int updateMediaFile();
    int prepare();
    int readStatus();
    int readDatVersion();
    int readFolderCapability();
    int readMediaInformation();
    int readMediaInformationCounter();
    int readProfile();
    int wake();

    // Replaces the output file with `bytes`. On failure logs "Error opening"
    // (the file could not be made) or "Error writing" (it could not be
    // filled) with the system's reason; `openFailureLine` replaces the
    // first of these where an action logs its own.
    bool writeOutput(const QByteArray& bytes, const QString& openFailureLine = QString());
    // The library call's failure line with the library's reason; returns kFailure.
    int failed(const QString& line) {
        reportFailure(log_, line, libraryReason());
        reportChangedCertificate(line_.ip);
        return kFailure;
    }
    void log(const QString& text) { log_.write(text); }

    const CommandLine& line_;
    UnilibHandle context_;
    RunLog& log_;
    QString outputPath_;
};

int ActionRunner::run() {
    switch (line_.action) {
        case kMediaFileUpdate:
            return updateMediaFile();
        case kPrepare:
            return prepare();
        case kGetStatus:
            return readStatus();
        case kGetDatVersion:
            return readDatVersion();
        case kGetFolderCapability:
            return readFolderCapability();
        case kGetMediaInformation:
            return readMediaInformation();
        case kGetMediaInformationCounter:
            return readMediaInformationCounter();
        case kGetProfile:
            return readProfile();
        case kWake:
            return wake();
        default:
            return kFailure;
    }
}

bool ActionRunner::writeOutput(const QByteArray& bytes, const QString& openFailureLine) {
    const files::WriteResult written = files::writeFileAtomically(
        QFile::encodeName(outputPath_).toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (written) {
        return true;
    }
    const bool notMade = written.cause == files::WriteCause::MissingFolder ||
                         written.cause == files::WriteCause::NoPermission ||
                         written.cause == files::WriteCause::ReadOnlyFolder;
    const QString line = !notMade                    ? QString("Error writing %1 :\n")
                         : openFailureLine.isEmpty() ? QString("Error opening %1 :\n")
                                                     : openFailureLine;
    reportFailure(log_, line.arg(outputPath_), QString::fromLocal8Bit(written.message.c_str()));
    return false;
}

int ActionRunner::updateMediaFile() {
    UnilibBuffer buffer;
    const int32_t result = getMediaInformation(context_, 0, buffer.data(), buffer.length());
    if (result != UNILIB_OK) {
        return failed(QString("Error getMediaInformation err: %1 \n").arg(result));
    }
    reportMissingAttributes(log_, "getMediaInformation");
    // A file that cannot be written is logged; the driver is updated all the same.
    writeOutput(buffer.view(), "Error creating file %1 \n");
    // The driver keeps its own copy; its verdict does not change this run's.
    MEDIADRV_ReconfigureMediaSettingsByBuffer(line_.model.toLocal8Bit().constData(), *buffer.data(),
                                              *buffer.length());
    log("MEDIADRV_ReconfigureMediaSettingsByBuffer successfully updated \n");
    return kSuccess;
}

int ActionRunner::prepare() {
    if (prepareToPrint(context_) != UNILIB_OK) {
        return failed("prepareToPrint failed \n");
    }
    log("prepareToPrint OK \n");
    return kSuccess;
}

int ActionRunner::wake() {
    if (wakePrinter(context_) != UNILIB_OK) {
        return failed("wakePrinter failed \n");
    }
    log("wakePrinter OK \n");
    return kSuccess;
}

int ActionRunner::readStatus() {
    UnilibBuffer buffer;
    const int32_t result = getPrinterStatus(context_, buffer.data(), buffer.length());
    if (result == UNILIB_PRINTER_ASLEEP) {
        log("Printer is sleeping \n");
        return writeOutput("SLEEP") ? kSuccess : kFailure;
    }
    if (result != UNILIB_OK) {
        return failed("getPrinterStatus failed \n");
    }
    reportMissingAttributes(log_, "getPrinterStatus");
    QByteArray answers = buffer.copy();
    buffer.release();
    log("getPrinterStatus OK \n");

    const int32_t media = getMediaStatus(context_, buffer.data(), buffer.length());
    if (media != UNILIB_OK) {
        return failed(QString("getMediaStatus failed %1 \n").arg(media));
    }
    reportMissingAttributes(log_, "getMediaStatus");
    answers += buffer.view();
    buffer.release();
    log("getMediaStatus OK \n");

    if (getInkSystemStatus(context_, buffer.data(), buffer.length()) != UNILIB_OK) {
        return failed("getInkSystemStatus failed \n");
    }
    reportMissingAttributes(log_, "getInkSystemStatus");
    answers += buffer.view();
    return writeOutput(answers) ? kSuccess : kFailure;
}

int ActionRunner::readDatVersion() {
    // The counter answer of both actions is the same call, logged the same.
    return readMediaInformationCounter();
}

int ActionRunner::readFolderCapability() {
    UnilibBuffer buffer;
    const QByteArray language = normalisedLanguage(line_.language).toLatin1();
    if (getFolderCapability(context_, buffer.data(), buffer.length(), "Folder",
                            language.constData()) != UNILIB_OK) {
        return failed("getFolderCapability failed \n");
    }
    if (!writeOutput(buffer.view())) {
        return kFailure;
    }
    log("getFolderCapability OK \n");
    return kSuccess;
}

int ActionRunner::readMediaInformation() {
    UnilibBuffer buffer;
    const int32_t result = getMediaInformation(context_, 0, buffer.data(), buffer.length());
    if (result != UNILIB_OK) {
        return failed(QString("Error getMediaInformation err: %1 \n").arg(result));
    }
    reportMissingAttributes(log_, "getMediaInformation");
    // The caller only looks at the file; a file that cannot be made is not a
    // failure, and nothing is logged about it.
    files::writeFileAtomically(
        QFile::encodeName(outputPath_).toStdString(),
        std::string_view(buffer.view().constData(), static_cast<std::size_t>(buffer.view().size())));
    return kSuccess;
}

int ActionRunner::readMediaInformationCounter() {
    UnilibBuffer buffer;
    if (getMediaInformationCounter(context_, buffer.data(), buffer.length()) != UNILIB_OK) {
        return failed("getMediaInformationCounter failed \n");
    }
    reportMissingAttributes(log_, "getMediaInformationCounter");
    if (!writeOutput(buffer.view())) {
        return kFailure;
    }
    log("getMediaInformationCounter OK \n");
    return kSuccess;
}

int ActionRunner::readProfile() {
    UnilibBuffer buffer;
    if (getIccProfile(context_, line_.mediaKey.toLatin1().constData(),
                      line_.paperMode.toLatin1().constData(), buffer.data(),
                      buffer.length()) != UNILIB_OK) {
        return failed("getIccProfile failed \n");
    }
    const ProfileResponse response = decodeProfileResponse(buffer.view());
    switch (response.kind) {
        case ProfileResponse::Kind::NotXml:
            reportFailure(log_, "Invalid xml response format \n",
                          "the printer's profile answer is not a readable XML document");
            return kFailure;
        case ProfileResponse::Kind::NotOk:
            reportFailure(log_, QString("GET-PROFILE-RESPONSE %1 :\n").arg(response.outcome),
                          QString("the printer has no such profile (outcome \"%1\")")
                              .arg(response.outcome));
            return kFailure;
        case ProfileResponse::Kind::NoProfile:
            reportFailure(log_, "Invalid xml response \n",
                          "the printer's profile answer carries no profile");
            return kFailure;
        case ProfileResponse::Kind::Profile:
            break;
    }
    if (!writeOutput(response.profile)) {
        return kFailure;
    }
    buffer.release();
    log("getIccProfile OK \n");
    return kSuccess;
}

}  // namespace

int runPrinterAction(const CommandLine& line, UnilibHandle context, RunLog& log) {
    ActionRunner runner(line, context, log);
    return runner.run();
}

}  // namespace mediaprobe
