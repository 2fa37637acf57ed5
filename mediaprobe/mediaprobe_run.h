// One run of mediaprobe from the command line to the exit code.
#pragma once

#include <QString>
#include <QStringList>

namespace mediaprobe {

// One run of the program: arguments as the command line gave them (program name
// first) and the program's folder, where the log goes when no -m folder is given.
// Returns the exit code.
int runMediaprobe(const QStringList& arguments, const QString& programFolder);

}  // namespace mediaprobe
