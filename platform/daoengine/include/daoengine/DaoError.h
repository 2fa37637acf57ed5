// The error an engine operation reports, and the numbers it uses.
#pragma once

#include <string>

namespace dao {

// What a failed engine operation leaves behind: a number in the range the
// workstation's Access engine used and a text meant to be shown to the user.
struct DaoError {
    int number = 0;
    std::string description;

    bool failed() const { return number != 0; }
};

// Error numbers the engine reports.
namespace errors {
inline constexpr int kOutOfMemory = 7;
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kFileNotFound = 3024;
inline constexpr int kDiskFull = 3026;
inline constexpr int kNotUpdatable = 3027;
inline constexpr int kCannotOpen = 3049;
inline constexpr int kRecordDeleted = 3167;
inline constexpr int kInvalidOperation = 3219;
inline constexpr int kUnrecognizedFormat = 3343;
inline constexpr int kDatabaseInUse = 3356;
inline constexpr int kQueryError = 3000;
inline constexpr int kNothingRecovered = 3500;
inline constexpr int kRepairWriteFailed = 3501;
inline constexpr int kRepairNotVerified = 3502;
}  // namespace errors

}  // namespace dao
