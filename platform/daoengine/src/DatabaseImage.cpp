// The pages of a database file as SQLite would read them, its write-ahead log applied.
#include "DatabaseImage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace dao::detail {

namespace {

constexpr std::size_t kFileHeader = 100;
constexpr std::size_t kLogHeader = 32;
constexpr std::size_t kFrameHeader = 24;
constexpr std::uint32_t kLogMagic = 0x377f0682;  // low bit: checksums in big-endian words

// Reads up to `size` bytes at `offset`; the rest of `out` is zeros.
bool readAt(int fd, std::int64_t offset, std::size_t size, unsigned char* out) {
    std::memset(out, 0, size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::uint32_t readLittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The running checksum of the log format over `size` bytes (a multiple of 8).
void addChecksum(const unsigned char* bytes, std::size_t size, bool bigEndian, std::uint32_t& s0,
                 std::uint32_t& s1) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint32_t x0 =
            bigEndian ? readBigEndian32(bytes + i) : readLittleEndian32(bytes + i);
        const std::uint32_t x1 =
            bigEndian ? readBigEndian32(bytes + i + 4) : readLittleEndian32(bytes + i + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

}  // namespace

std::uint32_t readBigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint16_t readBigEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::unique_ptr<DatabaseImage> DatabaseImage::open(const std::string& path, StepError& error) {
    std::unique_ptr<DatabaseImage> image(new DatabaseImage);
    image->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (image->fd_ < 0) {
        error = StepError::fromErrno(errno);
        return nullptr;
    }
    if (!image->readHeader(error)) {
        return nullptr;
    }
    image->readLog(path + "-wal");
    if (image->logPageCount_ != 0) {
        // The log's last commit says how many pages the database has, and
        // its copy of the first page holds the header SQLite then reads.
        image->pageCount_ = image->logPageCount_;
        std::string first;
        if (image->read(1, first)) {
            const auto* header = reinterpret_cast<const unsigned char*>(first.data());
            image->firstFreelistTrunk_ = readBigEndian32(header + 32);
        }
    }
    return image;
}

DatabaseImage::~DatabaseImage() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (logFd_ >= 0) {
        ::close(logFd_);
    }
}

bool DatabaseImage::readHeader(StepError& error) {
    unsigned char header[kFileHeader];
    if (!readAt(fd_, 0, sizeof header, header)) {
        error = StepError::fromErrno(errno);
        return false;
    }
    const std::uint32_t size = readBigEndian16(header + 16);
    pageSize_ = size == 1 ? 65536 : size;
    if (pageSize_ < 512 || pageSize_ > 65536 || (pageSize_ & (pageSize_ - 1)) != 0 ||
        header[20] > pageSize_ - 480) {
        error = StepError::because("the kept copy has no readable file header");
        return false;
    }
    usableSize_ = pageSize_ - header[20];
    switch (readBigEndian32(header + 56)) {
        case 2:
            textEncoding_ = SQLITE_UTF16LE;
            break;
        case 3:
            textEncoding_ = SQLITE_UTF16BE;
            break;
        default:
            textEncoding_ = SQLITE_UTF8;
    }
    firstFreelistTrunk_ = readBigEndian32(header + 32);
    // The page count in the header holds only while the change counter
    // beside it matches; otherwise SQLite goes by the file's size.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error = StepError::fromErrno(errno);
        return false;
    }
    const auto filePages = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(info.st_size) + pageSize_ - 1) / pageSize_);
    const std::uint32_t headerPages = readBigEndian32(header + 28);
    const bool headerValid = headerPages != 0 && std::memcmp(header + 24, header + 92, 4) == 0;
    pageCount_ = headerValid ? headerPages : filePages;
    // Pages past the end of the file read as zeros and hold nothing.
    if (pageCount_ > filePages) {
        pageCount_ = filePages;
    }
    return true;
}

void DatabaseImage::readLog(const std::string& logPath) {
    logFd_ = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (logFd_ < 0) {
        return;
    }
    unsigned char header[kLogHeader];
    if (!readAt(logFd_, 0, sizeof header, header) || (readBigEndian32(header) & ~1u) != kLogMagic ||
        readBigEndian32(header + 8) != pageSize_) {
        return;
    }
    const bool bigEndian = (readBigEndian32(header) & 1u) != 0;
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    addChecksum(header, 24, bigEndian, s0, s1);
    if (s0 != readBigEndian32(header + 24) || s1 != readBigEndian32(header + 28)) {
        return;
    }
    // Frames count up to the last commit whose checksums and salts all hold.
    struct stat info {};
    if (::fstat(logFd_, &info) != 0) {
        return;
    }
    std::vector<unsigned char> frame(kFrameHeader + pageSize_);
    std::unordered_map<std::uint32_t, std::int64_t> pending;
    for (std::int64_t offset = kLogHeader;; offset += static_cast<std::int64_t>(frame.size())) {
        if (offset + static_cast<std::int64_t>(frame.size()) > info.st_size ||
            !readAt(logFd_, offset, frame.size(), frame.data())) {
            break;
        }
        if (std::memcmp(frame.data() + 8, header + 16, 8) != 0) {
            break;
        }
        addChecksum(frame.data(), 8, bigEndian, s0, s1);
        addChecksum(frame.data() + kFrameHeader, pageSize_, bigEndian, s0, s1);
        if (s0 != readBigEndian32(frame.data() + 16) || s1 != readBigEndian32(frame.data() + 20)) {
            break;
        }
        const std::uint32_t page = readBigEndian32(frame.data());
        pending[page] = offset + static_cast<std::int64_t>(kFrameHeader);
        if (const std::uint32_t commit = readBigEndian32(frame.data() + 4); commit != 0) {
            for (const auto& [number, at] : pending) {
                logPages_[number] = at;
            }
            pending.clear();
            logPageCount_ = commit;
        }
    }
}

bool DatabaseImage::read(std::uint32_t number, std::string& page) const {
    page.assign(pageSize_, '\0');
    auto* out = reinterpret_cast<unsigned char*>(page.data());
    if (const auto inLog = logPages_.find(number); inLog != logPages_.end()) {
        return readAt(logFd_, inLog->second, pageSize_, out);
    }
    return readAt(fd_, static_cast<std::int64_t>(number - 1) * pageSize_, pageSize_, out);
}

}  // namespace dao::detail
