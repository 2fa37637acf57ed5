#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "whole_file.h"

// Small helpers for building and inspecting database files in tests, working
// on SQLite directly so that they do not depend on the engine under test.
namespace daotest {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> names() const;  // sorted

  private:
    std::filesystem::path path_;
};

// Runs a script of statements against a database file (created if missing).
void runSql(const std::string& database, const std::string& script);

// The first column of the first row of a query, as a 64-bit integer.
long long queryInt(const std::string& database, const std::string& sql);

// The first column of every row of a query, as integers.
std::vector<long long> queryInts(const std::string& database, const std::string& sql);

// The first column of the first row of a query, as text.
std::string queryText(const std::string& database, const std::string& sql);

void writeBytes(const std::string& path, const std::string& bytes);

// A table of `rows` rows (id 1..rows) whose text is wide enough to span pages.
void makeWideTable(const std::string& database, const std::string& table, int rows);

// A database with 1024-byte pages and two wide tables, "a" (50 rows) and "t"
// (3000 rows, a tree three pages deep).
void makeDeepTables(const std::string& database);

// An interior page of "t" below its root, and how many rows hang below it, as
// SQLite's own page statistics count them.
struct InteriorPage {
    long long number = 0;
    long long rowsBelow = 0;
};
InteriorPage interiorPageOfT(const std::string& database);

// Overwrites page `number` (of 1024 bytes) of a database file with zeros.
void zeroPage(const std::string& file, long long number);

// makeDeepTables with that interior page zeroed: the rows under it can be
// read from their own pages only. Returns how many rows were cut off.
long long makeRowsCutOffFromTheirTable(const std::string& database);

}  // namespace daotest
