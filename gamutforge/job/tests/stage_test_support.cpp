#include "stage_test_support.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace gamutforge {

namespace fs = std::filesystem;

// The process id keeps test processes that run side by side out of each
// other's folders.
StageTest::StageTest(const std::string& name)
    : dir_(fs::temp_directory_path() /
           ("gamutforge-" + name + "-" + std::to_string(static_cast<long>(getpid())))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

StageTest::~StageTest() {
    fs::remove_all(dir_);
}

std::string StageTest::writeJob(int stage, const std::string& inputFolder,
                                const std::string& inputName, const std::string& extra) const {
    const std::string folder = dir_.string() + "/";
    writeFile("job.txt", "STAGE=" + std::to_string(stage) + "\nINPUT_PATH=" + inputFolder +
                             "\nINPUT_NAME=" + inputName + "\nOUTPUT_PATH=" + folder +
                             "\nOUTPUT_NAME=printer.icc\nTMP_PATH=" + folder +
                             "\nICC_PATH=" + folder + "\n" + extra);
    return path("job.txt").string();
}

void StageTest::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

ProgramResult StageTest::run(const std::string& jobPath) const {
    return runProgram(GAMUTFORGE_BIN, {jobPath}, dir_.string());
}

}  // namespace gamutforge
