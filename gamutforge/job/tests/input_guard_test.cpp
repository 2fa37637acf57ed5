// What gamutforge reads and writes when its files are not what a job expects:
// inputs that are no regular file or far too large, a folder it cannot write,
// and a run killed while it replaces its profile.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "appearance_watch.h"
#include "base/lcms_handles.h"
#include "child_process.h"
#include "mounted_tmpfs.h"
#include "stage_test_support.h"
#include "whole_file.h"

namespace gamutforge {

namespace {

namespace fs = std::filesystem;

constexpr const char* kChartFolder = "/usr/share/color/icc/";
constexpr const char* kChart = "FOGRA39L.ti3";
// Small tables keep each whole run short.
constexpr const char* kSmallTables = "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=9\n";

// Runs the program on `job` under an address-space limit of 512 MiB, so that
// reading an input whole instead of refusing it would fail loudly. The
// sanitizers reserve far more address space than that, so they run without.
ProcessResult runLimited(const StageTest& test, const std::string& job) {
#ifdef GAMUTFORGE_SANITIZED
    return runProcess(GAMUTFORGE_BIN, {job}, test.dir().string(), {});
#else
    return runProcess("/bin/sh", {"-c", "ulimit -v 524288 && exec \"$0\" \"$@\"", GAMUTFORGE_BIN, job},
                      test.dir().string(), {});
#endif
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void makeSparse(const fs::path& path, std::uintmax_t size) {
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

}  // namespace

// Each input is refused at once with the stage's own result line and, on a
// second line, the file and why; nothing is written.
TEST(InputGuard, InputsThatAreNoRegularFileOrTooLargeAreRefusedWithTheirCause) {
    StageTest test("input-guard");
    const std::string folder = test.dir().string() + "/";
    ASSERT_EQ(::mkfifo(test.path("fifo").c_str(), 0600), 0);
    fs::create_directory(test.path("folder"));
    makeSparse(test.path("huge"), std::uintmax_t{8} << 30);
    // A real chart followed by 100 MiB of zero bytes.
    fs::copy_file(std::string(kChartFolder) + kChart, test.path("padded.ti3"));
    fs::resize_file(test.path("padded.ti3"), std::uintmax_t{100} << 20);
    // The stage-1 profile that stage 2 opens.
    ASSERT_EQ(::mkfifo(test.path("printer.icc.001.icm").c_str(), 0600), 0);

    // One job file per case: the helper always writes job.txt.
    const auto job = [&](int stage, const std::string& inputFolder, const std::string& name) {
        const fs::path written = test.writeJob(stage, inputFolder, name);
        const fs::path kept = test.path("job-" + std::to_string(stage) + "-" + name + ".txt");
        fs::rename(written, kept);
        return kept.string();
    };
    struct Case {
        std::string jobPath;
        int status;
        std::string line;
        std::string cause;
    };
    const std::string stage1Line = "_check_inputs_1: input file error.";
    const Case cases[] = {
        {job(1, folder, "fifo"), 11, stage1Line, folder + "fifo is not a regular file"},
        {job(1, "/dev/", "zero"), 11, stage1Line, "/dev/zero is not a regular file"},
        {job(1, folder, "folder"), 11, stage1Line, folder + "folder is not a regular file"},
        {job(1, folder, "huge"), 11, stage1Line,
         folder + "huge is larger than 1073741824 bytes, the most this program reads"},
        {job(1, folder, "padded.ti3"), 11, stage1Line,
         folder + "padded.ti3 is no ICC profile, and larger than 64 MiB, the most gamutforge "
                  "reads of a chart"},
        {job(2, folder, "unused"), 21, "_check_inputs_2: input file error.",
         folder + "printer.icc.001.icm is not a regular file"},
        {test.path("fifo").string(), 100, "file error.", folder + "fifo holds 0 bytes, no job"},
        {"/dev/zero", 100, "file error.", "/dev/zero is not a regular file"},
        {test.path("folder").string(), 100, "file error.", folder + "folder is not a regular file"},
        {test.path("huge").string(), 100, "file error.",
         folder + "huge is larger than 1048576 bytes, the most this program reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        const std::set<std::string> before = namesIn(test.dir());
        const ProcessResult r = runLimited(test, c.jobPath);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_EQ(r.out, c.line + "\n" + c.cause + "\n");
        EXPECT_EQ(namesIn(test.dir()), before);
    }
}

// A parameter file that cannot be read is left out as a missing one is, and
// said so; a job file may come through a pipe.
TEST(InputGuard, UnreadableParameterFilesAreIgnoredAndAJobFileMayBeAPipe) {
    StageTest test("parameter-guard");
    ASSERT_EQ(::mkfifo(test.path("fifo").c_str(), 0600), 0);
    const std::string job = test.writeJob(1, kChartFolder, kChart,
                                          "PROFILE_PARAM=" + test.path("fifo").string() +
                                              "\nCMYK_PARAM=/dev/zero\n");
    const ProcessResult r = runLimited(test, job);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(r.out.size() - 6), "done.\n");
    EXPECT_NE(r.err.find("gamutforge: parameter file ignored: " + test.path("fifo").string() +
                         " is not a regular file"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("gamutforge: parameter file ignored: /dev/zero is not a regular file"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(test.path("printer.icc.001.icm")));

    fs::remove(test.path("printer.icc.001.icm"));
    const ProcessResult piped = runProcess(
        "/bin/sh", {"-c", "cat \"$1\" | exec \"$0\" /dev/stdin", GAMUTFORGE_BIN, job},
        test.dir().string(), {});
    EXPECT_EQ(piped.exitCode, 0) << piped.out;
    EXPECT_TRUE(fs::exists(test.path("printer.icc.001.icm")));
}

// The final profile's result line stays as callers know it; the second line
// names why the profile could not be written, and an older profile survives.
TEST(InputGuard, AFailedSaveNamesItsCauseAndLeavesTheOlderProfile) {
    StageTest test("save-cause");
    test.writeFile("small.txt", kSmallTables);
    struct Case {
        std::string folder;
        std::string options;  // of a tmpfs mounted there; empty: no mount
        bool readOnly;
        std::string cause;
    };
    const Case cases[] = {
        {"missing", "", false, "the folder does not exist"},
        {"full", "size=64k", false, "the disk is full"},
        {"read-only", "size=1m", true, "the folder is on a read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        const fs::path out = test.path(c.folder);
        std::unique_ptr<MountedTmpfs> mount;
        if (!c.options.empty()) {
            fs::create_directory(out);
            mount = std::make_unique<MountedTmpfs>(out.string(), c.options);
            if (!mount->refusal().empty()) {
                std::printf("skipped '%s': cannot mount a tmpfs here (%s)\n", c.cause.c_str(),
                            mount->refusal().c_str());
                continue;
            }
            std::ofstream(out / "printer.icc") << "older profile";
            if (c.readOnly) {
                ASSERT_TRUE(mount->makeReadOnly());
            }
        }
        const std::string job = test.writeJob(
            123, kChartFolder, kChart,
            "PROFILE_PARAM=" + test.path("small.txt").string() + "\n");
        // The job's output folder is the test folder; point it elsewhere.
        std::string text = readWholeFile(job);
        const std::string key = "OUTPUT_PATH=" + test.dir().string() + "/";
        text.replace(text.find(key), key.size(), "OUTPUT_PATH=" + out.string() + "/");
        test.writeFile("job.txt", text);

        const ProcessResult r = runProcess(GAMUTFORGE_BIN, {job}, test.dir().string(), {});
        EXPECT_EQ(r.exitCode, 305 & 0xFF);
        const std::string lastLines = "_stage3_handler: save_profile.\ncannot write " +
                                      (out / "printer.icc").string() + ": " + c.cause + "\n";
        ASSERT_GE(r.out.size(), lastLines.size());
        EXPECT_EQ(r.out.substr(r.out.size() - lastLines.size()), lastLines);
        if (mount) {
            EXPECT_EQ(readWholeFile((out / "printer.icc").string()), "older profile");
            EXPECT_EQ(namesIn(out), std::set<std::string>{"printer.icc"});
        }
    }

    // The earlier stages' files name their cause the same way.
    std::string text = readWholeFile(test.writeJob(1, kChartFolder, kChart));
    const std::string key = "TMP_PATH=" + test.dir().string() + "/";
    text.replace(text.find(key), key.size(), "TMP_PATH=" + test.path("gone").string() + "/");
    test.writeFile("job.txt", text);
    const ProcessResult r = runProcess(GAMUTFORGE_BIN, {test.path("job.txt").string()},
                                       test.dir().string(), {});
    EXPECT_EQ(r.exitCode, 14);
    EXPECT_EQ(r.out, "_stage1_handler: save separation file.\ncannot write " +
                         test.path("gone").string() + "/printer.icc.3x4.icm: the folder does not exist\n");
}

namespace {

// Starts the program on `job` in `folder`; its output goes nowhere.
pid_t startProgram(const std::string& job, const fs::path& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) {
            _exit(127);
        }
        ::execl(GAMUTFORGE_BIN, GAMUTFORGE_BIN, job.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

// Killed the moment its temporary file or its profile appears, the program
// leaves the older profile or a complete new one, and the next run leaves no
// temporary file behind.
TEST(InputGuard, AKilledSaveLeavesTheOldOrTheNewProfileAndTheNextRunCleansUp) {
    for (const char* moment : {"printer.icc.tmp", "printer.icc"}) {
        SCOPED_TRACE(moment);
        StageTest test("killed-save");
        test.writeFile("small.txt", kSmallTables);
        test.writeFile("printer.icc", "older profile");
        const std::string job = test.writeJob(
            123, kChartFolder, kChart, "PROFILE_PARAM=" + test.path("small.txt").string() + "\n");
        const AppearanceWatch watch(test.dir().string());
        ASSERT_TRUE(watch.watching());
        const pid_t pid = startProgram(job, test.dir());
        ASSERT_GT(pid, 0);
        const bool killed = watch.killWhenAppears(pid, moment, std::string(moment) == "printer.icc"
                                                                   ? AppearanceWatch::Match::Whole
                                                                   : AppearanceWatch::Match::Prefix);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(killed) << "the run ended before it was killed";

        const std::string profile = readWholeFile(test.path("printer.icc").string());
        if (profile != "older profile") {
            const ProfileHandle opened(cmsOpenProfileFromMem(
                profile.data(), static_cast<cmsUInt32Number>(profile.size())));
            ASSERT_TRUE(opened);
            EXPECT_NE(cmsReadTag(opened.get(), cmsSigBToA1Tag), nullptr);
        }

        const ProcessResult again = runProcess(GAMUTFORGE_BIN, {job}, test.dir().string(), {});
        EXPECT_EQ(again.exitCode, 0) << again.out;
        for (const std::string& name : namesIn(test.dir())) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
        }
    }
}

}  // namespace gamutforge
