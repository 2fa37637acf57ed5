// An open database, from which query definitions are made.
#pragma once

#include <memory>
#include <string>

#include "daoengine/DaoError.h"
#include "daoengine/QueryDef.h"

struct sqlite3;

namespace dao {

class DBEngine;

// An open database. Query definitions and record sets made from it share the
// connection, so they stay usable whichever is released first.
class Database {
  public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Only temporary query definitions (empty name) are kept; the SQL text is
    // checked here and must be a single statement.
    std::unique_ptr<QueryDef> CreateQueryDef(const std::string& name, const std::string& sql,
                                             DaoError& error);

    // Releases this object's hold on the connection.
    void Close();

  private:
    friend class DBEngine;
    explicit Database(std::shared_ptr<sqlite3> connection);

    std::shared_ptr<sqlite3> connection_;
};

}  // namespace dao
