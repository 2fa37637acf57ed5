// readFileBytes: a whole input file as bytes.
#include "base/file_bytes.h"

#include <cstdio>
#include <memory>

namespace gamutforge {

bool readFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        return false;
    }
    // Read to the end instead of trusting a size taken up front: the size of a
    // pipe or a directory is meaningless, and a read error must not pass as text.
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.append(chunk, got);
    }
    if (std::ferror(file.get())) {
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace gamutforge
