// The temporary file beside a database into which its repaired copy is written.
#pragma once

#include <memory>
#include <string>

namespace dao::detail {

// An empty file made beside the database being repaired, to be filled with the
// repaired copy and read back from. Removed again, with any journal or log
// SQLite kept beside it, when this goes away.
class RepairCopy {
  public:
    static std::unique_ptr<RepairCopy> create(const std::string& target, std::string& message);
    ~RepairCopy();
    RepairCopy(const RepairCopy&) = delete;
    RepairCopy& operator=(const RepairCopy&) = delete;

    const std::string& path() const { return path_; }

  private:
    explicit RepairCopy(std::string path);

    std::string path_;
};

}  // namespace dao::detail
