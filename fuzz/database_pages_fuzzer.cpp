// libFuzzer harness for the repair's own reader of damaged database pages and their log.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DatabaseImage.h"
#include "PageCells.h"

namespace {

// A scratch folder for the database and its log, made once per process.
const std::string& scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/database-pages-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        return std::string(pattern);
    }();
    return folder;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))) {
        std::abort();
    }
    ::close(fd);
}

}  // namespace

// The input is a 4-byte little-endian length, that many bytes of database
// file, and the rest as its write-ahead log. Whatever the bytes, the reader
// neither crashes nor reads without bound; every page it is asked about is
// read and decoded as the repair does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const size_t databaseSize =
        std::min<size_t>(size - 4, data[0] | (data[1] << 8) | (data[2] << 16) | (size_t{data[3]} << 24));
    const std::string database = scratchFolder() + "/kept.mdb";
    writeFile(database, data + 4, databaseSize);
    writeFile(database + "-wal", data + 4 + databaseSize, size - 4 - databaseSize);

    dao::detail::StepError error;
    const auto image = dao::detail::DatabaseImage::open(database, error);
    if (!image) {
        return 0;
    }
    dao::detail::PageSet pages;
    dao::detail::collectFreePages(*image, pages);
    const std::uint32_t last = std::min<std::uint32_t>(image->pageCount(), 64);
    std::string page;
    for (std::uint32_t number = 1; number <= last; ++number) {
        dao::detail::collectTree(*image, number, pages);
        if (image->read(number, page) && dao::detail::isTableLeaf(number, page)) {
            (void)dao::detail::tableLeafRows(*image, number, page);
        }
    }
    return 0;
}
