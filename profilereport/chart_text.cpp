// Readying the text of a CGATS file for lcms2's IT8 reader.
#include "chart_text.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace profilereport {

namespace {

struct Line {
    std::size_t begin = 0;  // offset in the text
    std::string_view text;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back({start, text.substr(start, i - start)});
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    return lines;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The values of a line as lcms2 counts them: words separated by white space,
// a double-quoted string being one word, and a '#' outside quotes starting a
// comment.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            break;
        }
        const std::size_t start = i;
        if (line[i] == '"' || line[i] == '\'') {
            const char quote = line[i];
            i = line.find(quote, i + 1);
            i = (i == std::string_view::npos) ? line.size() : i + 1;
        } else {
            while (i < line.size() && !isSpace(line[i])) {
                ++i;
            }
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool startsWithKeyword(std::string_view line, std::string_view keyword) {
    const std::vector<std::string_view> w = words(line);
    return !w.empty() && w[0] == keyword;
}

// Index of the first line from `from` whose first word is `keyword`; -1 if none.
long findLine(const std::vector<Line>& lines, std::string_view keyword, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (startsWithKeyword(lines[i].text, keyword)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace

bool prepareChartText(std::string& text, std::string& error) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
    }
    std::vector<Line> lines = splitLines(text);
    const long formatBegin = findLine(lines, "BEGIN_DATA_FORMAT");
    const long formatEnd = findLine(lines, "END_DATA_FORMAT");
    if (formatBegin < 0 || formatEnd <= formatBegin) {
        error = "it has no BEGIN_DATA_FORMAT ... END_DATA_FORMAT block";
        return false;
    }
    std::size_t fieldCount = words(lines[formatBegin].text).size() - 1;
    for (long i = formatBegin + 1; i < formatEnd; ++i) {
        fieldCount += words(lines[i].text).size();
    }
    if (fieldCount == 0) {
        error = "its BEGIN_DATA_FORMAT block names no fields";
        return false;
    }
    const long dataBegin = findLine(lines, "BEGIN_DATA", static_cast<std::size_t>(formatEnd) + 1);
    const long dataEnd =
        dataBegin < 0 ? -1 : findLine(lines, "END_DATA", static_cast<std::size_t>(dataBegin) + 1);
    if (dataBegin < 0 || dataEnd < 0) {
        error = "it has no BEGIN_DATA ... END_DATA block";
        return false;
    }
    for (long i = dataBegin + 1; i < dataEnd; ++i) {
        const std::size_t count = words(lines[i].text).size();
        if (count != 0 && count != fieldCount) {
            error = "line " + std::to_string(i + 1) + " holds " + std::to_string(count) +
                    " values where the format names " + std::to_string(fieldCount) + " fields";
            return false;
        }
    }
    const long declared = findLine(lines, "NUMBER_OF_FIELDS");
    if (declared < 0 || declared > formatBegin) {
        text.insert(lines[formatBegin].begin,
                    "NUMBER_OF_FIELDS " + std::to_string(fieldCount) + "\n");
    }
    return true;
}

}  // namespace profilereport
