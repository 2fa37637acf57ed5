#pragma once

#include <filesystem>
#include <string>

#include "whole_file.h"

// A folder of its own for one test process, removed again at the end; the
// process id keeps tests that run side by side apart.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const;
    static void writeFile(const std::string& path, const std::string& bytes);
    // Names of the entries, sorted.
    std::string listing() const;

  private:
    std::filesystem::path dir_;
};
