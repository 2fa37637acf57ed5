// Reading profilereport's inputs: regular files only, and no more bytes than a limit.
#pragma once

#include <cstddef>
#include <string>

namespace profilereport {

// The largest ICC profile read: gamutforge's biggest (65-node B2A and
// 33-node A2B tables for three intents) stays under 30 MB.
constexpr std::size_t kProfileByteLimit = std::size_t{64} << 20;

// The largest measurement file read: a chart of the 32,766 sets lcms2's IT8
// reader holds, with spectra in 10 nm steps, stays under 16 MB.
constexpr std::size_t kChartByteLimit = std::size_t{32} << 20;

// Reads the whole of `path` into `bytes` when it is a regular file of at most
// `limit` bytes. A FIFO, a device or a folder is refused at once, without
// waiting for a writer. False with `error` naming the input by `role` ("the
// profile", "the measurement file") and the reason.
bool readInputFile(const std::string& path, const std::string& role, std::size_t limit,
                   std::string& bytes, std::string& error);

}  // namespace profilereport
