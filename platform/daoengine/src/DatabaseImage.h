// The pages of a database file as SQLite would read them, its write-ahead log applied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "StepError.h"

namespace dao::detail {

// Reads the pages of a database file that nothing else is writing (a kept
// copy), without SQLite: a damaged file's pages can be read whatever its
// tables' structure says. The committed frames of a log beside it
// (path + "-wal") stand in for the pages they hold, as SQLite reads them.
class DatabaseImage {
  public:
    static std::unique_ptr<DatabaseImage> open(const std::string& path, StepError& error);
    ~DatabaseImage();
    DatabaseImage(const DatabaseImage&) = delete;
    DatabaseImage& operator=(const DatabaseImage&) = delete;

    std::uint32_t pageSize() const { return pageSize_; }
    // The page size less the bytes each page reserves at its end.
    std::uint32_t usableSize() const { return usableSize_; }
    // Pages of the database, counted as SQLite counts them.
    std::uint32_t pageCount() const { return pageCount_; }
    // SQLITE_UTF8, SQLITE_UTF16LE or SQLITE_UTF16BE.
    int textEncoding() const { return textEncoding_; }
    std::uint32_t firstFreelistTrunk() const { return firstFreelistTrunk_; }

    // Page `number` (1 is the first) into `page`; what lies beyond the end of
    // the file reads as zeros, as SQLite reads it. False on an I/O error.
    bool read(std::uint32_t number, std::string& page) const;

  private:
    DatabaseImage() = default;
    bool readHeader(StepError& error);
    void readLog(const std::string& logPath);

    int fd_ = -1;
    int logFd_ = -1;
    std::uint32_t pageSize_ = 0;
    std::uint32_t usableSize_ = 0;
    std::uint32_t pageCount_ = 0;
    int textEncoding_ = 0;
    std::uint32_t firstFreelistTrunk_ = 0;
    std::uint32_t logPageCount_ = 0;                            // 0: no committed frame
    std::unordered_map<std::uint32_t, std::int64_t> logPages_;  // page -> offset in the log
};

// Big-endian integers as the file format stores them.
std::uint32_t readBigEndian32(const unsigned char* bytes);
std::uint16_t readBigEndian16(const unsigned char* bytes);

}  // namespace dao::detail
