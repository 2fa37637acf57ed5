#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

using namespace profilereport;

TEST(CommandLine, AcceptsTheDocumentedForms) {
    const struct {
        std::vector<std::string> args;
        CommandLine expected;
    } cases[] = {
        {{"p.icc", "-o", "r.html"}, {"p.icc", "", "", "r.html", "", ""}},
        {{"-o", "r.html", "p.icc", "--measurements", "c.ti3", "--reference", "ref.icc"},
         {"p.icc", "c.ti3", "ref.icc", "r.html", "", ""}},
        {{"p.icc", "--measurements=c.ti3", "--reference=ref.icc", "-o=r.html"},
         {"p.icc", "c.ti3", "ref.icc", "r.html", "", ""}},
        {{"p.icc", "-o", "r.html", "--json", "s.json", "--tolerances=iso12647-7"},
         {"p.icc", "", "", "r.html", "s.json", "iso12647-7"}},
    };
    for (const auto& c : cases) {
        CommandLine cl;
        std::string error;
        ASSERT_TRUE(parseCommandLine(c.args, cl, error)) << error;
        EXPECT_EQ(cl.profilePath, c.expected.profilePath);
        EXPECT_EQ(cl.measurementsPath, c.expected.measurementsPath);
        EXPECT_EQ(cl.referencePath, c.expected.referencePath);
        EXPECT_EQ(cl.outputPath, c.expected.outputPath);
        EXPECT_EQ(cl.jsonPath, c.expected.jsonPath);
        EXPECT_EQ(cl.tolerances, c.expected.tolerances);
    }
}

TEST(CommandLine, RefusesWhatIsNoReportRequest) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no profile given"},
        {{"p.icc"}, "no report file given (-o REPORT.html)"},
        {{"p.icc", "-o"}, "-o needs a value"},
        {{"p.icc", "-o", "r.html", "--measurements"}, "--measurements needs a value"},
        {{"p.icc", "-o="}, "-o needs a value"},
        {{"p.icc", "q.icc", "-o", "r.html"}, "more than one profile given: q.icc"},
        {{"p.icc", "-o", "a", "-o", "b"}, "-o given twice"},
        {{"p.icc", "--colour", "x", "-o", "r.html"}, "unknown option --colour"},
        {{"p.icc", "--measurementsX", "-o", "r.html"}, "unknown option --measurementsX"},
        {{"p.icc", "-o", "r.html", "--tolerances", "tight"},
         "unknown tolerance set tight (known: profile-check, iso12647-7)"},
        {{"p.icc", "-o", "r.html", "--json", "r.html"},
         "the summary (--json) and the report (-o) name the same file"},
    };
    for (const auto& c : cases) {
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, cl, error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_NE(usageText().find("profilereport PROFILE"), std::string::npos);
}
