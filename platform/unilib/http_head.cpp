// The head of an HTTP answer walked field by field, shared by both answer readers.
#include "unilib/http_head.h"

#include <algorithm>
#include <cstdint>

namespace unilib {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

HttpHead::HttpHead(std::string_view head) : rest_(head) {}

std::string_view HttpHead::nextLine() {
    const std::size_t end = rest_.find(kLineEnd);
    const std::string_view line = rest_.substr(0, end);
    rest_ =
        end == std::string_view::npos ? std::string_view() : rest_.substr(end + kLineEnd.size());
    return line;
}

bool HttpHead::readStatusLine(int& statusCode) {
    const std::string_view line = nextLine();
    if (line.size() < 12 ||
        (line.substr(0, 9) != "HTTP/1.1 " && line.substr(0, 9) != "HTTP/1.0 ") ||
        (line.size() > 12 && line[12] != ' ')) {
        return false;
    }
    statusCode = 0;
    for (const char c : line.substr(9, 3)) {
        if (c < '0' || c > '9') {
            return false;
        }
        statusCode = statusCode * 10 + (c - '0');
    }
    return true;
}

bool HttpHead::nextField(std::string_view& name, std::string_view& value) {
    if (malformed_ || rest_.empty()) {
        return false;
    }
    const std::string_view line = nextLine();
    const std::size_t colon = line.find(':');
    // Bytes from 0x80 are negative chars, so the first test covers them too.
    malformed_ = colon == 0 || colon == std::string_view::npos ||
                 std::any_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                             [](char c) { return c <= ' ' || c >= 0x7f; });
    if (malformed_) {
        return false;
    }
    name = line.substr(0, colon);
    value = withoutBlanks(line.substr(colon + 1));
    return true;
}

HeadProgress collectHttpHead(std::string& head, std::string_view& piece, std::size_t maxBytes) {
    const std::size_t before = head.size();
    const std::size_t taken = std::min(piece.size(), maxBytes + kHeadEnd.size() - before);
    head.append(piece.substr(0, taken));
    // The end marker may straddle two pieces, so look back a little.
    const std::size_t from = before >= kHeadEnd.size() ? before - (kHeadEnd.size() - 1) : 0;
    const std::size_t end = head.find(kHeadEnd, from);
    if (end == std::string::npos) {
        piece.remove_prefix(taken);
        return head.size() > maxBytes ? HeadProgress::TooLong : HeadProgress::More;
    }
    piece.remove_prefix(end + kHeadEnd.size() - before);
    head.resize(end);
    return HeadProgress::Done;
}

std::string_view withoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool sameHttpToken(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool readContentLength(std::string_view text, std::size_t limit, std::size_t& length) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const std::size_t cap = limit == SIZE_MAX ? limit : limit + 1;
    length = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::size_t>(c - '0');
        length = length > (cap - digit) / 10 ? cap : length * 10 + digit;
    }
    return true;
}

}  // namespace unilib
