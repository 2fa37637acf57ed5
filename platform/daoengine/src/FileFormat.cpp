// What kind of file lies under a database name, judged before SQLite opens it.
#include "FileFormat.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <fstream>

namespace dao::detail {

namespace {
constexpr char kHeader[] = "SQLite format 3";  // followed by a NUL byte in the file
}

FileKind inspectFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return FileKind::Missing;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileKind::NotAFile;
    }
    // SQLite would accept an empty file as a new, empty database and write
    // into it; a workstation database is never empty, so it is not one.
    std::ifstream in(path, std::ios::binary);
    std::array<char, sizeof kHeader> head{};
    if (!in.read(head.data(), head.size())) {
        return FileKind::NotADatabase;
    }
    return std::memcmp(head.data(), kHeader, sizeof kHeader) == 0 ? FileKind::Database
                                                                  : FileKind::NotADatabase;
}

}  // namespace dao::detail
