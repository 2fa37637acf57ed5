#include "mediadrv/mediadrv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "mediadrv/media_settings_file.h"
#include "whole_file.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mediadrv-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs first: the folder is process-wide state.
TEST(Mediadrv, RefusesToStoreBeforeAFolderIsConfigured) {
    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer("LF 2500", "x", 1),
              MEDIADRV_NOT_CONFIGURED);
}

TEST(Mediadrv, ConfigureNeedsAnExistingFolder) {
    TempFolder temp;
    EXPECT_EQ(MEDIADRV_ConfigureRasterFileDataFolderPath((temp.path() / "missing").c_str()),
              MEDIADRV_FOLDER_MISSING);
    EXPECT_EQ(MEDIADRV_ConfigureRasterFileDataFolderPath(""), MEDIADRV_INVALID_ARGUMENT);
    EXPECT_EQ(MEDIADRV_ConfigureRasterFileDataFolderPath(nullptr), MEDIADRV_INVALID_ARGUMENT);
    EXPECT_EQ(MEDIADRV_ConfigureRasterFileDataFolderPath(temp.path().c_str()), MEDIADRV_OK);
}

TEST(Mediadrv, ModelNameNeverLeavesTheConfiguredFolder) {
    TempFolder temp;
    const fs::path folder = temp.path() / "media";
    fs::create_directories(folder / "sub");
    ASSERT_EQ(MEDIADRV_ConfigureRasterFileDataFolderPath((folder.string() + "/").c_str()),
              MEDIADRV_OK);

    struct Case {
        const char* model;
        const char* file;
    };
    const Case cases[] = {
        {"LF 2500 42in", "LF%202500%2042in.dat"},
        {"../escape", "%2E%2E%2Fescape.dat"},
        {"..", "%2E%2E.dat"},
        {"/etc/passwd", "%2Fetc%2Fpasswd.dat"},
        {"sub/../../x", "sub%2F%2E%2E%2F%2E%2E%2Fx.dat"},
        {".hidden", "%2Ehidden.dat"},
        {"LF%202500", "LF%25202500.dat"},
        {"caf\xE9", "caf%E9.dat"},
    };
    std::set<std::string> expected = {"sub"};
    for (const Case& c : cases) {
        const std::string bytes = std::string("settings of ") + c.model;
        EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer(c.model, bytes.data(),
                                                            static_cast<int32_t>(bytes.size())),
                  MEDIADRV_OK)
            << c.model;
        EXPECT_EQ(readWholeFile(folder / c.file), bytes) << c.model;
        expected.insert(c.file);
    }
    EXPECT_EQ(entries(folder), expected);
    EXPECT_EQ(entries(temp.path()), std::set<std::string>{"media"});
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST(Mediadrv, ReplacesSettingsWholeAndLeavesLinkedFilesAlone) {
    TempFolder temp;
    const fs::path folder = temp.path() / "media";
    fs::create_directories(folder);
    const fs::path outside = temp.path() / "outside.txt";
    std::ofstream(outside) << "untouched";
    fs::create_symlink(outside, folder / "TD_920.dat");
    ASSERT_EQ(MEDIADRV_ConfigureRasterFileDataFolderPath(folder.c_str()), MEDIADRV_OK);

    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer("TD_920", "new\0data", 8), MEDIADRV_OK);
    EXPECT_EQ(readWholeFile(folder / "TD_920.dat"), std::string("new\0data", 8));
    EXPECT_FALSE(fs::is_symlink(folder / "TD_920.dat"));
    EXPECT_EQ(readWholeFile(outside), "untouched");
    EXPECT_EQ(entries(folder), std::set<std::string>{"TD_920.dat"});
}

TEST(Mediadrv, RejectsArgumentsItCannotStore) {
    TempFolder temp;
    ASSERT_EQ(MEDIADRV_ConfigureRasterFileDataFolderPath(temp.path().c_str()), MEDIADRV_OK);
    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer("", "x", 1), MEDIADRV_INVALID_ARGUMENT);
    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer(nullptr, "x", 1),
              MEDIADRV_INVALID_ARGUMENT);
    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer("m", "x", -1), MEDIADRV_INVALID_ARGUMENT);
    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer("m", nullptr, 3),
              MEDIADRV_INVALID_ARGUMENT);
    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer(std::string(65, 'a').c_str(), "x", 1),
              MEDIADRV_INVALID_ARGUMENT);
    EXPECT_TRUE(fs::is_empty(temp.path()));

    fs::remove_all(temp.path());
    EXPECT_EQ(MEDIADRV_ReconfigureMediaSettingsByBuffer("m", "x", 1), MEDIADRV_WRITE_FAILED);
}

}  // namespace
