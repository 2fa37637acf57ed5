// Deleting the rows of a query after the first few, through a record set.
#include "TableCleanup.h"

namespace tablemend {

bool deleteRowsAfter(dao::Database& database, const std::string& sql, long long keep) {
    dao::DaoError error;
    std::unique_ptr<dao::QueryDef> query = database.CreateQueryDef("", sql, error);
    if (!query) {
        return false;
    }
    std::unique_ptr<dao::Recordset> rows = query->OpenRecordset(error);
    if (!rows) {
        return false;
    }
    long long counter = 0;
    while (!rows->Eof()) {
        ++counter;
        if (counter > keep && rows->Delete().failed()) {
            return false;
        }
        if (rows->MoveNext().failed()) {
            return false;
        }
    }
    return !rows->Close().failed();
}

}  // namespace tablemend
