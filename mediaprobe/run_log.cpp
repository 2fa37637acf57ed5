// The run's log file, Latin-1 and flushed after every entry.
#include "run_log.h"

namespace mediaprobe {

RunLog::RunLog(const QString& path) : file_(path) {
    file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void RunLog::write(const QString& text) {
    if (file_.isOpen()) {
        file_.write(text.toLatin1());
        file_.flush();
    }
}

void RunLog::close() {
    file_.close();
}

}  // namespace mediaprobe
