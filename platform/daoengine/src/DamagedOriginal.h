// Keeping a damaged database's original bytes beside it before it is repaired.
#pragma once

#include <string>

namespace dao::detail {

class DatabaseLock;

// Copies the bytes of the held database `target` to target + ".damaged"
// (".damaged-2", ... when that exists; nothing is overwritten), together with
// its write-ahead log as that name + "-wal", where SQLite looks for it when
// the kept copy is opened. Syncs the copies and their folder, so that they
// survive whatever is then written into the target. False, with nothing left
// behind, when a copy could not be made completely.
bool keepDamagedOriginal(const DatabaseLock& lock, const std::string& target, std::string& keptAs,
                         std::string& message);

// Removes what keepDamagedOriginal made.
void removeKeptOriginal(const std::string& keptAs);

}  // namespace dao::detail
