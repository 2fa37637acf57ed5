// Keeping a damaged database's original bytes beside it before it is repaired.
#pragma once

#include <string>

#include "StepError.h"

namespace dao::detail {

class DatabaseLock;

// The name of the file beside a kept original that holds the rows a repair
// read but could not put back.
std::string leftBehindFileOf(const std::string& keptAs);

// Copies the bytes of the held database `target` to target + ".damaged"
// (".damaged-2", ... when that name, its log's or its left-behind file's is
// taken; nothing is overwritten), together with its write-ahead log as that
// name + "-wal", where SQLite looks for it when the kept copy is opened. Each
// file appears under its name complete and flushed to disk, or not at all;
// the log comes first, so a kept original never lacks its log. False, with
// nothing left behind, when a copy could not be made.
bool keepDamagedOriginal(const DatabaseLock& lock, const std::string& target, std::string& keptAs,
                         StepError& error);

// Removes what keepDamagedOriginal made, and the left-behind file.
void removeKeptOriginal(const std::string& keptAs);

}  // namespace dao::detail
