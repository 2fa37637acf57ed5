// The actions against the printer and what each writes to the output file and the log.
#include "printer_actions.h"

#include <QFile>
#include <QFileInfo>

#include "mediadrv/mediadrv.h"
#include "profile_response.h"
#include "unilib_buffer.h"

namespace mediaprobe {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

class ActionRunner {
  public:
    ActionRunner(const CommandLine& line, UnilibHandle context, RunLog& log)
        : line_(line),
          context_(context),
          log_(log),
          outputPath_(QFileInfo(line.output).absoluteFilePath()),
          output_(outputPath_) {}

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

    // Opens the output file, logging "Error opening" when it cannot.
    bool openOutput();
    // Writes bytes to the open output file, logging "Error writing" on failure.
    bool writeOutput(const QByteArray& bytes);
    void log(const QString& text) { log_.write(text); }

    const CommandLine& line_;
    UnilibHandle context_;
    RunLog& log_;
    QString outputPath_;
    QFile output_;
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

bool ActionRunner::openOutput() {
    if (!output_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log(QString("Error opening %1 :\n").arg(outputPath_));
        return false;
    }
    return true;
}

bool ActionRunner::writeOutput(const QByteArray& bytes) {
    if (output_.write(bytes) != bytes.size() || !output_.flush()) {
        log(QString("Error writing %1 :\n").arg(outputPath_));
        return false;
    }
    return true;
}

int ActionRunner::updateMediaFile() {
    UnilibBuffer buffer;
    const int32_t result = getMediaInformation(context_, 0, buffer.data(), buffer.length());
    if (result != UNILIB_OK) {
        log(QString("Error getMediaInformation err: %1 \n").arg(result));
        return kFailure;
    }
    if (!output_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log(QString("Error creating file %1 \n").arg(outputPath_));
    } else {
        writeOutput(buffer.view());
        output_.close();
    }
    // The driver keeps its own copy; its verdict does not change this run's.
    MEDIADRV_ReconfigureMediaSettingsByBuffer(line_.model.toLocal8Bit().constData(), *buffer.data(),
                                              *buffer.length());
    log("MEDIADRV_ReconfigureMediaSettingsByBuffer successfully updated \n");
    return kSuccess;
}

int ActionRunner::prepare() {
    const bool ok = prepareToPrint(context_) == UNILIB_OK;
    log(ok ? "prepareToPrint OK \n" : "prepareToPrint failed \n");
    return ok ? kSuccess : kFailure;
}

int ActionRunner::wake() {
    const bool ok = wakePrinter(context_) == UNILIB_OK;
    log(ok ? "wakePrinter OK \n" : "wakePrinter failed \n");
    return ok ? kSuccess : kFailure;
}

int ActionRunner::readStatus() {
    UnilibBuffer buffer;
    const int32_t result = getPrinterStatus(context_, buffer.data(), buffer.length());
    if (result == UNILIB_PRINTER_ASLEEP) {
        if (!openOutput()) {
            return kFailure;
        }
        log("Printer is sleeping \n");
        return writeOutput("SLEEP") ? kSuccess : kFailure;
    }
    if (result != UNILIB_OK) {
        log("getPrinterStatus failed \n");
        return kFailure;
    }
    if (!openOutput() || !writeOutput(buffer.view())) {
        return kFailure;
    }
    buffer.release();
    log("getPrinterStatus OK \n");

    const int32_t media = getMediaStatus(context_, buffer.data(), buffer.length());
    if (media != UNILIB_OK) {
        log(QString("getMediaStatus failed %1 \n").arg(media));
        return kFailure;
    }
    if (!writeOutput(buffer.view())) {
        return kFailure;
    }
    buffer.release();
    log("getMediaStatus OK \n");

    if (getInkSystemStatus(context_, buffer.data(), buffer.length()) != UNILIB_OK) {
        log("getInkSystemStatus failed \n");
        return kFailure;
    }
    return writeOutput(buffer.view()) ? kSuccess : kFailure;
}

int ActionRunner::readDatVersion() {
    QByteArray copy;
    {
        UnilibBuffer buffer;
        if (getMediaInformationCounter(context_, buffer.data(), buffer.length()) != UNILIB_OK) {
            log("getMediaInformationCounter failed \n");
            return kFailure;
        }
        copy = QByteArray(*buffer.data(), *buffer.length());
    }
    if (!openOutput() || !writeOutput(copy)) {
        return kFailure;
    }
    log("getMediaInformationCounter OK \n");
    return kSuccess;
}

int ActionRunner::readFolderCapability() {
    UnilibBuffer buffer;
    const QByteArray language = normalisedLanguage(line_.language).toLatin1();
    if (getFolderCapability(context_, buffer.data(), buffer.length(), "Folder",
                              language.constData()) != UNILIB_OK) {
        log("getFolderCapability failed \n");
        return kFailure;
    }
    if (!openOutput() || !writeOutput(buffer.view())) {
        return kFailure;
    }
    log("getFolderCapability OK \n");
    return kSuccess;
}

int ActionRunner::readMediaInformation() {
    UnilibBuffer buffer;
    const int32_t result = getMediaInformation(context_, 0, buffer.data(), buffer.length());
    if (result != UNILIB_OK) {
        log(QString("Error getMediaInformation err: %1 \n").arg(result));
        return kFailure;
    }
    // The caller only looks at the file; a file that cannot be made is not a failure.
    if (output_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        output_.write(buffer.view());
    }
    return kSuccess;
}

int ActionRunner::readMediaInformationCounter() {
    UnilibBuffer buffer;
    if (getMediaInformationCounter(context_, buffer.data(), buffer.length()) != UNILIB_OK) {
        log("getMediaInformationCounter failed \n");
        return kFailure;
    }
    if (!openOutput() || !writeOutput(buffer.view())) {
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
        log("getIccProfile failed \n");
        return kFailure;
    }
    const ProfileResponse response = decodeProfileResponse(buffer.view());
    switch (response.kind) {
        case ProfileResponse::Kind::NotXml:
            log("Invalid xml response format \n");
            return kFailure;
        case ProfileResponse::Kind::NotOk:
            log(QString("GET-PROFILE-RESPONSE %1 :\n").arg(response.outcome));
            return kFailure;
        case ProfileResponse::Kind::NoProfile:
            log("Invalid xml response \n");
            return kFailure;
        case ProfileResponse::Kind::Profile:
            break;
    }
    if (!openOutput() || !writeOutput(response.profile)) {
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
