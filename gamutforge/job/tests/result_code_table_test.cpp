#include "job/result_codes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gamutforge {

namespace {

// One row as a reader sees it: code, result line, cause.
struct Row {
    std::string code;
    std::string text;
    std::string meaning;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.code << " | " << row.text << " | " << row.meaning;
}

// The lines of a source file that follow its line `heading`.
std::vector<std::string> linesAfter(const std::string& relative, const std::string& heading) {
    const char* root = std::getenv("INKHARBOR_SOURCE_DIR");
    std::ifstream in(std::string(root != nullptr ? root : ".") + "/" + relative);
    std::vector<std::string> lines;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        if (found) {
            lines.push_back(line);
        }
        found = found || line == heading;
    }
    return lines;
}

// Markup aside: backquotes and asterisks, the backslash that keeps scdoc from
// reading an underscore as markup, and surrounding blanks.
std::string plain(std::string cell) {
    std::string out;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '`' || cell[i] == '*' || (cell[i] == '\\' && i + 1 < cell.size())) {
            continue;
        }
        out += cell[i];
    }
    const std::size_t first = out.find_first_not_of(' ');
    const std::size_t last = out.find_last_not_of(' ');
    return first == std::string::npos ? "" : out.substr(first, last - first + 1);
}

std::vector<Row> tableRows() {
    std::vector<Row> rows;
    for (const ResultCodeRow& r : resultCodeTable()) {
        rows.push_back(
            {r.result == JobResult::InverseErrorOther ? "3000 + n" : std::to_string(r.code), r.text,
             r.meaning});
    }
    return rows;
}

// The rows of the Markdown table under "### Result codes"; a code cell may
// carry the exit status in parentheses.
std::vector<Row> readmeRows() {
    std::vector<Row> rows;
    bool inTable = false;
    for (const std::string& line : linesAfter("README.md", "### Result codes")) {
        if (line.rfind("|", 0) != 0) {
            if (inTable) {
                break;
            }
            continue;
        }
        inTable = true;
        std::vector<std::string> cells;
        std::istringstream cellsIn(line.substr(1));
        std::string cell;
        while (std::getline(cellsIn, cell, '|')) {
            cells.push_back(plain(cell));
        }
        if (cells.size() != 3 || cells[0] == "Code" || cells[0].rfind("---", 0) == 0) {
            continue;
        }
        const std::size_t status = cells[0].find(" (");
        rows.push_back({cells[0].substr(0, status), cells[1], cells[2]});
    }
    return rows;
}

// The rows of the scdoc table under "# RESULT CODES": "|  code", then ":  text"
// and ":  cause" on the lines that follow.
std::vector<Row> manualRows() {
    std::vector<Row> rows;
    for (const std::string& line : linesAfter("man/gamutforge.1.scd", "# RESULT CODES")) {
        if (line.rfind("# ", 0) == 0) {
            break;
        }
        if (line.rfind("|", 0) == 0) {
            rows.push_back({plain(line.substr(1)), "", ""});
        } else if (line.rfind(":  ", 0) == 0 && !rows.empty()) {
            std::string& cell = rows.back().text.empty() ? rows.back().text : rows.back().meaning;
            cell = plain(line.substr(3));
        }
    }
    return rows;
}

void expectRows(const std::vector<Row>& listed, const std::vector<Row>& expected,
                const char* where) {
    EXPECT_EQ(listed.size(), expected.size()) << where;
    for (std::size_t i = 0; i < listed.size() && i < expected.size(); ++i) {
        EXPECT_EQ(listed[i], expected[i]) << where << ", row " << i + 1;
    }
}

TEST(ResultCodeTable, ReadmeAndManualPageListEveryRowAsTheProgramHasIt) {
    const std::vector<Row> expected = tableRows();
    expectRows(readmeRows(), expected, "README.md");
    expectRows(manualRows(), expected, "man/gamutforge.1.scd");
}

// Code 304 has two result lines: stages 3 and 4 build their scaled tables from
// the stage files, stage 123 from the model in memory.
TEST(ResultCodeTable, CodesFollowTheirRowAndTheInverseErrorAddsToThreeThousand) {
    EXPECT_EQ(JobOutcome{JobResult::MakeScaledA2BTables}.code(), 304);
    EXPECT_STREQ(JobOutcome{JobResult::MakeScaledA2BTables}.text(),
                 "_stage3_handler: make_A2B02_stage3.");
    EXPECT_EQ(JobOutcome{JobResult::MakeScaledA2BTablesInMemory}.code(), 304);
    EXPECT_STREQ(JobOutcome{JobResult::MakeScaledA2BTablesInMemory}.text(),
                 "_stage3_handler: make_A2Bs_stage3.");
    const JobOutcome other{JobResult::InverseErrorOther, 7};
    EXPECT_EQ(other.code(), 3007);
    EXPECT_STREQ(other.text(), "_stage3_handler: b2a constructor UNDEFINED ERRORCODE.");
    EXPECT_TRUE(JobOutcome{}.done());
    EXPECT_EQ(JobOutcome{}.code(), 0);
}

}  // namespace

}  // namespace gamutforge
