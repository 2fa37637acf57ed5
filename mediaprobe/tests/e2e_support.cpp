#include "e2e_support.h"

#include <fstream>

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> tree(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

std::string logHead(int command, const std::string& ip, const std::string& folder,
                    const std::string& output, const std::string& model) {
    return "Init Log \ncommand: " + std::to_string(command) + "\nip: " + ip +
           "\ndat file path: " + folder + "\noutput: " + output + "\nprint model: " + model + "\n";
}
