#include <gtest/gtest.h>

#include <sys/stat.h>

#include "atomic_file.h"
#include "temp_folder.h"

TEST(AtomicFile, ReplacesWholeOrLeavesEverythingAsItWas) {
    TempFolder folder("atomic");
    const std::string report = folder.path("report.html");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(report, "first", error)) << error;
    ASSERT_TRUE(writeFileAtomically(report, "second, longer", error)) << error;
    EXPECT_EQ(readWholeFile(report), "second, longer");
    EXPECT_EQ(folder.listing(), "report.html ");
    struct stat info {};
    ASSERT_EQ(stat(report.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IROTH, 0u) << "a report is for others to read too";

    // A folder in the way of the name, and a parent that is a file: nothing
    // changes and no temporary file stays behind.
    folder.write("plain-file", "x");
    std::filesystem::create_directory(folder.path("a-folder"));
    for (const std::string& target : {folder.path("a-folder"), folder.path("plain-file/r.html")}) {
        error.clear();
        EXPECT_FALSE(writeFileAtomically(target, "third", error)) << target;
        EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
    }
    EXPECT_EQ(folder.listing(), "a-folder plain-file report.html ");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path("a-folder")));
}
