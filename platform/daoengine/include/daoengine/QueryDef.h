// A temporary query definition on an open database.
#pragma once

#include <memory>
#include <string>

#include "daoengine/DaoError.h"
#include "daoengine/Recordset.h"

struct sqlite3;

namespace dao {

class Database;

// A temporary query definition: one checked SQL text on a connection.
class QueryDef {
  public:
    // Runs a row-returning query. The record set can delete rows when the
    // query reads a single table ("select * from T [where ...] [order by ...]").
    std::unique_ptr<Recordset> OpenRecordset(DaoError& error) const;

    const std::string& SQL() const { return sql_; }

  private:
    friend class Database;
    QueryDef(std::shared_ptr<sqlite3> connection, std::string sql);

    std::shared_ptr<sqlite3> connection_;
    std::string sql_;
};

}  // namespace dao
