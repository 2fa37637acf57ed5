// What kind of file lies under a database name, judged before SQLite opens it.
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

}  // namespace dao::detail
