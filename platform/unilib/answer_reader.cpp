#include "unilib/answer_reader.h"

#include <algorithm>
#include <string_view>

namespace unilib {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Digits only, no sign, and no value above the limit.
bool parseLength(std::string_view text, std::size_t limit, std::size_t& value, bool& tooLarge) {
    if (text.empty()) {
        return false;
    }
    value = 0;
    tooLarge = false;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        if (!tooLarge) {
            value = value * 10 + static_cast<std::size_t>(c - '0');
            tooLarge = value > limit;
        }
    }
    return true;
}

}  // namespace

AnswerReader::AnswerReader(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

AnswerReader::State AnswerReader::feed(const char* data, std::size_t size) {
    if (state_ != State::Reading || size == 0) {
        return state_;
    }
    std::string_view piece(data, size);
    if (!headDone_) {
        const std::size_t before = head_.size();
        const std::size_t take = std::min(piece.size(), kMaxHeadBytes + kHeadEnd.size() - before);
        head_.append(piece.substr(0, take));
        // The end marker may straddle two pieces, so look back a little.
        const std::size_t from = before >= kHeadEnd.size() ? before - (kHeadEnd.size() - 1) : 0;
        const std::size_t end = head_.find(kHeadEnd, from);
        if (end == std::string::npos) {
            if (head_.size() > kMaxHeadBytes) {
                state_ = State::Malformed;
            }
            return state_;
        }
        const std::size_t bodyStart = end + kHeadEnd.size();
        const std::size_t usedFromPiece = bodyStart - before;
        head_.resize(end);
        headDone_ = true;
        state_ = parseHead();
        if (state_ != State::Reading) {
            return state_;
        }
        piece.remove_prefix(usedFromPiece);
    }
    if (piece.size() > contentLength_ - body_.size()) {
        // More than announced: the length lied or a second answer followed.
        state_ = State::Malformed;
        return state_;
    }
    body_.append(piece);
    return state_;
}

AnswerReader::State AnswerReader::finish() {
    if (state_ == State::Reading) {
        state_ = headDone_ && body_.size() == contentLength_ ? State::Complete : State::Incomplete;
    }
    return state_;
}

AnswerReader::State AnswerReader::parseHead() {
    std::string_view rest(head_);
    std::size_t lineEnd = rest.find("\r\n");
    std::string_view statusLine = rest.substr(0, lineEnd);
    rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 2);

    // "HTTP/1.1 200 OK"
    if (statusLine.size() < 12 ||
        (statusLine.substr(0, 9) != "HTTP/1.1 " && statusLine.substr(0, 9) != "HTTP/1.0 ") ||
        (statusLine.size() > 12 && statusLine[12] != ' ')) {
        return State::Malformed;
    }
    statusCode_ = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        const char c = statusLine[i];
        if (c < '0' || c > '9') {
            return State::Malformed;
        }
        statusCode_ = statusCode_ * 10 + (c - '0');
    }

    bool haveLength = false;
    while (!rest.empty()) {
        lineEnd = rest.find("\r\n");
        const std::string_view line = rest.substr(0, lineEnd);
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 2);
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos) {
            return State::Malformed;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trim(line.substr(colon + 1));
        for (char c : name) {
            if (c <= ' ' || c >= 0x7f) {
                return State::Malformed;
            }
        }
        if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            return State::Malformed;  // only Content-Length framing is spoken
        }
        if (equalsIgnoringCase(name, "Content-Length")) {
            std::size_t length = 0;
            bool tooLarge = false;
            if (!parseLength(value, maxBodyBytes_, length, tooLarge)) {
                return State::Malformed;
            }
            if (tooLarge) {
                return State::TooLarge;
            }
            if (haveLength && length != contentLength_) {
                return State::Malformed;
            }
            haveLength = true;
            contentLength_ = length;
        }
    }
    if (!haveLength) {
        return State::Malformed;
    }
    try {
        body_.reserve(contentLength_);
    } catch (...) {
        return State::TooLarge;
    }
    return State::Reading;
}

}  // namespace unilib
