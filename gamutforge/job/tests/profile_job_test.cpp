#include "job/profile_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "job/fix_job_path.h"
#include "job/job_file.h"
#include "run_program.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

const char* const kRequiredKeys =
    "INPUT_PATH=/in/\nINPUT_NAME=chart.ti3\nOUTPUT_PATH=/out/\nOUTPUT_NAME=printer.icc\n"
    "TMP_PATH=/tmp/x/\nICC_PATH=/icc/\n";

class JobFileTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("gamutforge-job-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(static_cast<long>(getpid())));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& bytes, const std::string& name = "job.txt") {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    ProgramResult run(const std::vector<std::string>& arguments) {
        return runProgram(GAMUTFORGE_BIN, arguments, dir_.string());
    }

    fs::path dir_;
};

TEST_F(JobFileTest, NoArgumentIsAUsageError) {
    const ProgramResult r = run({});
    EXPECT_EQ(r.standardOutput, "wrong number of arguments.\n");
    EXPECT_EQ(r.exitStatus, 255);
}

// The fixed line callers match, then the file and why.
TEST_F(JobFileTest, UnopenableOrTooShortJobFilesAreFileErrors) {
    const std::string missing = (dir_ / "missing.txt").string();
    const struct {
        std::string path;
        std::string cause;
    } cases[] = {
        {missing, "cannot open " + missing + ": No such file or directory"},
        {write("", "empty.txt"), (dir_ / "empty.txt").string() + " holds 0 bytes, no job"},
        {write("S", "one.txt"), (dir_ / "one.txt").string() + " holds 1 bytes, no job"},
        {dir_.string(), dir_.string() + " is not a regular file"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = run({c.path});
        EXPECT_EQ(r.standardOutput, "file error.\n" + c.cause + "\n") << c.path;
        EXPECT_EQ(r.exitStatus, 100) << c.path;
    }
}

struct CodeCase {
    const char* name;
    std::string text;
    int exitStatus;
    const char* line;
};

class JobFileCodes : public JobFileTest, public testing::WithParamInterface<CodeCase> {};

TEST_P(JobFileCodes, ReportsTheFirstProblemInKeyOrder) {
    const std::string path = write(GetParam().text);
    const ProgramResult r = run({path});
    EXPECT_EQ(r.standardOutput, std::string(GetParam().line) + "\n");
    EXPECT_EQ(r.exitStatus, GetParam().exitStatus);
    // A rejected job writes nothing beside its job file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

std::string without(const std::string& key) {
    std::string text = std::string("STAGE=1\n") + kRequiredKeys;
    const std::size_t at = text.find(key);
    return text.erase(at, text.find('\n', at) - at + 1);
}

const char* const kConfig = "error in configuration file.";

INSTANTIATE_TEST_SUITE_P(
    Cases, JobFileCodes,
    testing::Values(
        CodeCase{"NoStage", kRequiredKeys, 101, kConfig},
        CodeCase{"StageOfLetters", std::string("STAGE=abc\n") + kRequiredKeys, 101, kConfig},
        CodeCase{"StageZero", std::string("STAGE=0\n") + kRequiredKeys, 101, kConfig},
        CodeCase{"StageNegative", std::string("STAGE=-3\n") + kRequiredKeys, 101, kConfig},
        CodeCase{"StageIndented", std::string(" STAGE=1\n") + kRequiredKeys, 101, kConfig},
        CodeCase{"StageLowerCase", std::string("stage=1\n") + kRequiredKeys, 101, kConfig},
        CodeCase{"OnlyStage", "STAGE=1\n", 102, kConfig},
        CodeCase{"NoInputName", without("INPUT_NAME="), 103, kConfig},
        CodeCase{"NoOutputPath", without("OUTPUT_PATH="), 104, kConfig},
        CodeCase{"NoOutputName", without("OUTPUT_NAME="), 105, kConfig},
        CodeCase{"NoTmpPath", without("TMP_PATH="), 106, kConfig},
        CodeCase{"NoIccPath", without("ICC_PATH="), 107, kConfig},
        CodeCase{"NoInputPathOrIccPath", without("ICC_PATH=").erase(8, 16), 102, kConfig},
        CodeCase{"StageFive", std::string("STAGE=5\n") + kRequiredKeys, 255, "Unknown Error."},
        CodeCase{"HugeStage", std::string("STAGE=99999999999\n") + kRequiredKeys, 255,
                 "Unknown Error."},
        CodeCase{"BinaryBytes", std::string("\x01\xff\xfe\x00STAGE=1\n", 8), 101, kConfig},
        CodeCase{"NulCutsTheText", std::string("STAGE=5\n\0", 9) + kRequiredKeys, 102, kConfig},
        CodeCase{"NoLineEnds", std::string(1 << 20, 'A'), 101, kConfig},
        CodeCase{"KeysWithoutValues",
                 "STAGE=\nINPUT_PATH=\nINPUT_NAME=\nOUTPUT_PATH=\nOUTPUT_NAME=\nTMP_PATH=\n"
                 "ICC_PATH=\n",
                 101, kConfig}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST_F(JobFileTest, SemicolonsInTheArgumentStandForSpaces) {
    EXPECT_EQ(fixJobPath("a;b;;c"), "a b  c");
    write(std::string("STAGE=5\n") + kRequiredKeys, "my job.txt");
    const ProgramResult r = run({(dir_ / "my;job.txt").string(), "ignored-extra"});
    EXPECT_EQ(r.standardOutput, "Unknown Error.\n");
    EXPECT_EQ(r.exitStatus, 255);
}

// Stage 5 names no stage, so the job reads its file and does nothing else:
// the fields show what was read.
TEST_F(JobFileTest, ValuesAreTakenByteForByteFromTheFirstLineOfEachKey) {
    const std::string path = write(
        "; comment line\r\nSTAGE=5abc\r\n\r\nINPUT_PATH=/in dir/\r\nINPUT_NAME=chart.ti3\r\n"
        "OUTPUT_PATH=\r\nOUTPUT_NAME=first.icc\r\nOUTPUT_NAME=second.icc\r\n"
        "TMP_PATH=/tmp/x \r\nICC_PATH=/icc/|/split\r\nCMYK_PARAM=/p/sep.txt\r\n"
        "OTHER_KEY=1\r\nINPUTMC_NAME=mc.icc");
    const ProfileJob job(path);
    const JobFile& file = job.jobFile();
    EXPECT_EQ(file.stage, 5);
    EXPECT_EQ(file.inputPath, "/in dir/");
    EXPECT_EQ(file.inputName, "chart.ti3");
    EXPECT_EQ(file.outputPath, "");
    EXPECT_EQ(file.outputName, "first.icc");
    EXPECT_EQ(file.tmpPath, "/tmp/x ");
    EXPECT_EQ(file.iccPath, "/icc/");
    EXPECT_EQ(file.cmykParamPath, "/p/sep.txt");
    EXPECT_EQ(file.inputMcName, "mc.icc");
    EXPECT_EQ(file.inputMcPath, "-");
    EXPECT_EQ(file.profileParamPath, "-");
    EXPECT_EQ(file.outputMcName, "-");
    EXPECT_EQ(job.resultCode(), -1);
    EXPECT_STREQ(job.message(), "Unknown Error.");
}

TEST_F(JobFileTest, LineEndStylesReadTheSame) {
    const std::string lf = std::string("STAGE=5\n") + kRequiredKeys;
    std::string cr = lf;
    for (char& c : cr) {
        if (c == '\n') {
            c = '\r';
        }
    }
    for (const std::string& text : {lf, cr}) {
        JobFile job;
        ASSERT_EQ(readJobFile(write(text), job), JobResult::Done);
        EXPECT_EQ(job.tmpPath, "/tmp/x/");
        EXPECT_EQ(job.iccPath, "/icc/");
    }
}

TEST_F(JobFileTest, UpdateSeparationOnlyForTheValueOne) {
    struct Case {
        const char* line;
        bool expected;
    };
    for (const Case& c :
         {Case{"UPDATECMYK=1", true}, Case{"UPDATECMYK=01", true}, Case{"UPDATECMYK=0", false},
          Case{"UPDATECMYK=2", false}, Case{"UPDATECMYK=", false}, Case{"", false}}) {
        JobFile job;
        ASSERT_EQ(readJobFile(write(std::string("STAGE=5\n") + kRequiredKeys + c.line), job),
                  JobResult::Done);
        EXPECT_EQ(job.updateSeparation, c.expected) << c.line;
    }
}

}  // namespace

}  // namespace gamutforge
