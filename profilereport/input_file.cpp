// Reading profilereport's inputs: regular files only, and no more bytes than a limit.
#include "input_file.h"

#include "files/regular_file.h"

namespace profilereport {

namespace {

std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

bool readInputFile(const std::string& path, const std::string& role, std::size_t limit,
                   std::string& bytes, std::string& error) {
    files::ReadResult read = files::readRegularFile(path, limit);
    switch (read.failure) {
        case files::ReadFailure::None:
            bytes = std::move(read.bytes);
            return true;
        case files::ReadFailure::NotRegular:
            error = role + " " + path + " is not a regular file (a folder, a pipe or a device)";
            return false;
        case files::ReadFailure::TooLarge:
            error = role + " " + path + " is larger than " + mebibytes(limit) +
                    ", the most profilereport reads of it";
            return false;
        case files::ReadFailure::Missing:
        case files::ReadFailure::Unreadable:
        case files::ReadFailure::NoMemory:
            break;
    }
    // The library's message names the path and the system's reason.
    error = "cannot read " + role + " (" + read.message + ")";
    return false;
}

}  // namespace profilereport
