// Deleting the rows of a query after the first few, through a record set.
#pragma once

#include <string>

#include "daoengine/Database.h"

namespace tablemend {

// Walks the rows of `sql` in its order and deletes every row after the first
// `keep` (all of them for 0). False at the first error; rows deleted until
// then stay deleted. The counter is wide enough for any table.
bool deleteRowsAfter(dao::Database& database, const std::string& sql, long long keep);

}  // namespace tablemend
