// Another program using a database, for the engine's tests: opens the file
// named on its command line and runs each line of its input as SQL, answering
// each with one line: "ok" followed by the first column of any rows, "busy"
// when a lock held elsewhere refused it (no waiting), or "error CODE TEXT".
// Ends, closing the database, at the end of its input.

#include <sqlite3.h>

#include <iostream>
#include <string>

namespace {

int collectFirstColumn(void* out, int, char** values, char**) {
    auto* reply = static_cast<std::string*>(out);
    *reply += ' ';
    *reply += values[0] != nullptr ? values[0] : "NULL";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " DATABASE\n";
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::cout << "error " << sqlite3_errcode(db) << ' ' << sqlite3_errmsg(db) << std::endl;
        sqlite3_close(db);
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string rows;
        const int rc = sqlite3_exec(db, line.c_str(), collectFirstColumn, &rows, nullptr);
        if (rc == SQLITE_OK) {
            std::cout << "ok" << rows << std::endl;
        } else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            std::cout << "busy" << std::endl;
        } else {
            std::cout << "error " << rc << ' ' << sqlite3_errmsg(db) << std::endl;
        }
    }
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
