#pragma once

#include <string>

namespace dao::detail {

enum class FileKind {
    Missing,
    NotAFile,      // a folder or device under a database name
    NotADatabase,  // empty, or does not begin with the SQLite header
    Database,      // begins with the SQLite header; says nothing about the rest
};

FileKind inspectFile(const std::string& path);

// What changes whenever a database file is written in rollback-journal mode:
// its size and the header's change counter. Empty if the file cannot be read.
std::string changeMarker(const std::string& path);

}  // namespace dao::detail
