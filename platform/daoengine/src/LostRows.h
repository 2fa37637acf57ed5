// The rows a damaged database still holds on its pages that its repaired copy lacks, kept in a side
// table.
#pragma once

#include <sqlite3.h>

#include <string>

#include "StepError.h"

namespace dao::detail {

struct LeftBehind {
    long long rowsRead = 0;  // rows found on the table pages of the kept original
    long long rowsLeft = 0;  // of those, rows the repaired copy does not hold
    std::string keptIn;      // where rowsLeft are readable; empty when there are none
};

// Reads every row stored on the table pages of the kept original `keptAs`
// (the pages of SQLite's own tables and free pages aside), whether or not
// the tables' structure still leads to it: a row under a destroyed interior
// page is read as well as one the repaired copy refused. Each is looked up in
// the repaired copy `repaired` under its rowid with its values; those not
// found are written, with where they were found, into table lost_and_found of
// leftBehindFileOf(keptAs), which appears complete or not at all. The
// scratch file for it is made beside `database`.
bool keepRowsLeftBehind(const std::string& keptAs, sqlite3* repaired, const std::string& database,
                        LeftBehind& out, StepError& error);

}  // namespace dao::detail
