// The entry point of the database engine: repairing and opening database files.
#pragma once

#include <memory>
#include <string>

#include "daoengine/DaoError.h"
#include "daoengine/Database.h"
#include "daoengine/RepairReport.h"

namespace dao {

// Entry point of the database engine. Databases are SQLite files, whatever
// their names end with.
class DBEngine {
  public:
    // Checks the file and compacts it. When it is damaged, everything that can
    // still be read is copied into a new file, whose content is written into
    // the original only once it is complete and verified; the damaged original
    // is first kept beside it as path + ".damaged" (or ".damaged-2", ...).
    // From the check until the original is written no other program can read
    // or write the database: a transaction it had open is waited for, a new
    // one is refused as busy. A database in write-ahead-log mode stays in it.
    // Rows the damaged original holds that cannot be put back are written to
    // table lost_and_found of the kept original's name + "-lost".
    // Fails, leaving the file untouched, when it is not a database, nothing at
    // all can be read from it, another program keeps it busy for more than
    // a few seconds (in write-ahead-log mode: keeps it open at all), or there
    // is no room on the disk for the copies.
    DaoError RepairDatabase(const std::string& path) const;
    // The same, telling what was kept beside the database.
    DaoError RepairDatabase(const std::string& path, RepairReport& report) const;

    // Opens an existing database after checking that it is readable and sound.
    // Never creates a file.
    std::unique_ptr<Database> OpenDatabase(const std::string& path, DaoError& error) const;
};

}  // namespace dao
