#pragma once

#include <memory>
#include <string>

#include "daoengine/DaoError.h"
#include "daoengine/Database.h"

namespace dao {

// Entry point of the database engine. Databases are SQLite files, whatever
// their names end with.
class DBEngine {
  public:
    // Checks the file and compacts it. When it is damaged, everything that can
    // still be read is copied into a new file, which replaces the original only
    // once it is complete and verified; the damaged original is kept beside it
    // as path + ".damaged" (or ".damaged-2", ...). Fails, leaving the file
    // untouched, when it is not a database or nothing at all can be read from it.
    DaoError RepairDatabase(const std::string& path) const;

    // Opens an existing database after checking that it is readable and sound.
    // Never creates a file.
    std::unique_ptr<Database> OpenDatabase(const std::string& path, DaoError& error) const;
};

}  // namespace dao
