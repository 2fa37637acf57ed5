#pragma once

#include <string>

// Writes `bytes` to `path` so that `path` is either left as it was or holds
// all of them: the bytes go to a temporary file beside it, are flushed to
// disk and renamed over `path`. False with `error` set (and no temporary
// file left) when any step fails.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
