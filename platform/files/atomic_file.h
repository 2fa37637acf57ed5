// The one way every program replaces a file: complete under its final name, or not there.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace files {

// Why a write did not happen, as far as the operating system tells it.
enum class WriteCause {
    None,
    DiskFull,        // ENOSPC, EDQUOT
    ReadOnlyFolder,  // EROFS
    MissingFolder,   // the folder does not exist
    NoPermission,    // EACCES, EPERM
    Other,
};

// What a write left behind. `message` is "cannot write PATH: REASON" with
// the system's reason, for programs that show it as it is.
struct WriteResult {
    bool ok = true;
    WriteCause cause = WriteCause::None;
    int error = 0;  // errno of the step that failed
    std::string message;
    std::string path;  // the file that was to be written

    explicit operator bool() const { return ok; }
};

// A short sentence naming the cause ("the disk is full", ...), empty for None.
std::string describeCause(WriteCause cause);

// A write the caller gave up before it began (there was nothing complete to
// write): failed, with no cause and no message.
WriteResult notAttempted();

// "cannot write PATH: the disk is full" and the like: the plain cause where
// one is known, the system's own words otherwise. Empty for a write that
// succeeded or was never tried (a failure made by the caller, with no message).
std::string describeFailure(const WriteResult& result);

// Fills the opened temporary file. Returns false with errno set when it could
// not write everything.
using FileFiller = std::function<bool(int fd)>;

// Writes a new file at `path` so that `path` is either left as it was or holds
// everything `fill` wrote: the bytes go to a file in the same folder that has
// no name (or, where the file system cannot do that, a name only this helper
// uses: NAME.tmpPID-N-R), are flushed to disk, take the final name in one rename, and the
// folder is flushed so that the rename survives a power cut. `mode` is
// filtered through the umask as open(2) does. Nothing temporary is left
// behind on failure.
WriteResult writeFileAtomically(const std::string& path, const FileFiller& fill, unsigned mode = 0666);

// Removes temporaries that writers of `path` left when they were killed:
// names only this helper makes, and only those whose writer is gone (a writer
// holds a lock on its temporary while it lives). writeFileAtomically calls it
// first, so killed runs never pile up.
void removeStaleTemporaries(const std::string& path);

// The same for bytes held in memory.
WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0666);

// Like writeFileAtomically, but never replaces anything: when `path` exists
// (or appears while the file is being filled) nothing is written and the
// result's `error` is EEXIST. For files that must keep the first of several
// names that is free, such as numbered backups.
WriteResult writeNewFile(const std::string& path, const FileFiller& fill, unsigned mode = 0666);

}  // namespace files
