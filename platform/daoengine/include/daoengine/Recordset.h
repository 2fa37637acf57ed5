// The rows of a query, walked forwards and deleted one by one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "daoengine/DaoError.h"

struct sqlite3;

namespace dao {

class QueryDef;

// The rows of a query as they were when it was opened, walked forwards.
// Deletes take effect on the table at once for this connection and are
// committed together on Close (or when the record set is released).
class Recordset {
  public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // True once the walk has passed the last row (at once for an empty result).
    // The engine's own name for this, EOF, is a macro of the C library.
    bool Eof() const { return position_ >= rowCount_; }

    DaoError Delete();
    DaoError MoveNext();
    DaoError Close();

    std::size_t RecordCount() const { return rowCount_; }
    bool Updatable() const { return !table_.empty(); }

  private:
    friend class QueryDef;
    Recordset(std::shared_ptr<sqlite3> connection, std::string table,
              std::vector<std::int64_t> keys, std::size_t rowCount);

    std::shared_ptr<sqlite3> connection_;
    std::string table_;  // empty: read-only
    std::vector<std::int64_t> keys_;
    std::vector<bool> deleted_;
    std::size_t rowCount_ = 0;
    std::size_t position_ = 0;
    bool ownsTransaction_ = false;
    bool closed_ = false;
};

}  // namespace dao
