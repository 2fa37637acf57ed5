// What a repair kept beside the database besides repairing it.
#pragma once

#include <string>

namespace dao {

struct RepairReport {
    // The copy of the damaged original (name + ".damaged", ".damaged-2", ...);
    // empty when the database was sound and only compacted.
    std::string keptAs;
    // Rows found in the damaged original that the repaired database does not
    // hold, e.g. under an interior page that was destroyed, or refused by a
    // constraint their damaged values break.
    long long rowsLeftBehind = 0;
    // The file whose table lost_and_found holds those rows; empty when none.
    std::string leftBehindIn;
};

}  // namespace dao
