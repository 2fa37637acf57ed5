#pragma once

#include <memory>
#include <string>

namespace dao::detail {

// An empty file made beside `target` to be filled and then put in its place.
// Removed again unless it was put in place.
class ReplacementFile {
  public:
    static std::unique_ptr<ReplacementFile> create(const std::string& target, std::string& message);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    const std::string& path() const { return path_; }

    // Syncs the new file, gives it the target's permissions and renames it over
    // the target, a step that either happens completely or not at all. With
    // `keepOriginal`, the target's bytes are first kept as target + ".damaged"
    // (".damaged-2", ... when that exists; nothing is overwritten).
    bool putInPlace(bool keepOriginal, std::string& keptAs, std::string& message);

  private:
    ReplacementFile(std::string target, std::string path);

    std::string target_;
    std::string path_;
    bool placed_ = false;
};

}  // namespace dao::detail
