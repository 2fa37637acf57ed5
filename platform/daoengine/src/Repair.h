// The engine's repair of one database file and its check before an open.
#pragma once

#include <chrono>
#include <string>

#include "daoengine/DaoError.h"
#include "daoengine/RepairReport.h"

namespace dao::detail {

// The moments of a repair at which what other programs do matters. The
// engine's tests use it to let another program act at exactly those points.
class RepairWatch {
  public:
    virtual ~RepairWatch() = default;
    // Another program holds the database; the repair is about to wait for it.
    virtual void waitingForLock() {}
    // The repair holds the database; nothing of it has been read yet.
    virtual void lockHeld() {}
    // The repaired copy is complete and verified, a damaged original has been
    // kept, and the database is about to be written. The lock is still held.
    virtual void beforeWriting() {}
};

struct RepairOptions {
    // How long another program may keep the database busy before the repair
    // gives up and leaves it as it is.
    std::chrono::milliseconds lockWait{5000};
    RepairWatch* watch = nullptr;
};

// The engine's repair of one database file (see DBEngine::RepairDatabase).
DaoError repairFile(const std::string& path, const RepairOptions& options, RepairReport& report);
DaoError repairFile(const std::string& path, const RepairOptions& options);

// The engine's check before a database is handed out (see DBEngine::OpenDatabase).
DaoError checkBeforeOpen(const std::string& path);

}  // namespace dao::detail
