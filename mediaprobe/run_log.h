// The run's log file, Latin-1 and flushed after every entry.
#pragma once

#include <QFile>
#include <QString>

namespace mediaprobe {

// The run's log: a new file each run, Latin-1 text, flushed after every entry
// so that what happened survives whatever happens next. A log that cannot be
// opened loses its lines without stopping the run.
class RunLog {
  public:
    explicit RunLog(const QString& path);
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void write(const QString& text);
    void close();

  private:
    QFile file_;
};

}  // namespace mediaprobe
