// The temporary file beside a database into which its repaired copy is written.
#include "RepairCopy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace dao::detail {

RepairCopy::RepairCopy(std::string path) : path_(std::move(path)) {}

std::unique_ptr<RepairCopy> RepairCopy::create(const std::string& target, std::string& message) {
    std::string name = target + ".repair-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        message = std::generic_category().message(errno);
        return nullptr;
    }
    ::close(fd);
    return std::unique_ptr<RepairCopy>(new RepairCopy(buffer.data()));
}

RepairCopy::~RepairCopy() {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        ::unlink((path_ + suffix).c_str());
    }
}

}  // namespace dao::detail
