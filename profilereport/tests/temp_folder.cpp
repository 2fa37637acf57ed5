#include "temp_folder.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& name)
    : dir_(fs::temp_directory_path() /
           ("profilereport-" + name + "-" + std::to_string(static_cast<long>(getpid())))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
    writeFile((dir_ / name).string(), bytes);
}

void TempFolder::writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string TempFolder::listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& n : names) {
        text += n + " ";
    }
    return text;
}
