#include "unilib/http_answer_reader.h"

#include <algorithm>
#include <strings.h>

namespace unilib {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::size_t kMaxChunkLineBytes = 1024;
constexpr int kMaxInterimAnswers = 8;

bool sameName(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() &&
           strncasecmp(name.data(), wanted.data(), wanted.size()) == 0;
}

std::string_view withoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

HttpAnswerReader::HttpAnswerReader(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

HttpAnswerReader::State HttpAnswerReader::feed(const char* data, std::size_t size) {
    std::string_view rest(data, size);
    while (state_ == State::Reading && !rest.empty()) {
        switch (phase_) {
            case Phase::Head:
                state_ = readHead(rest);
                break;
            case Phase::Body:
            case Phase::ChunkData:
                state_ = appendBody(rest, std::min(rest.size(), bodyLeft_));
                if (state_ == State::Reading && bodyLeft_ == 0) {
                    phase_ = phase_ == Phase::Body ? Phase::Done : Phase::ChunkEnd;
                }
                break;
            case Phase::UntilClose:
                state_ = appendBody(rest, rest.size());
                break;
            case Phase::ChunkSize:
                state_ = readChunkSize(rest);
                break;
            case Phase::ChunkEnd:
                state_ = readChunkEnd(rest);
                break;
            case Phase::Trailers:
                state_ = readTrailers(rest);
                break;
            case Phase::Done:
                rest = {};
                break;
        }
        if (phase_ == Phase::Done && state_ == State::Reading) {
            state_ = State::Complete;
        }
    }
    return state_;
}

HttpAnswerReader::State HttpAnswerReader::finish() {
    if (state_ == State::Reading) {
        state_ = phase_ == Phase::UntilClose ? State::Complete : State::Incomplete;
    }
    return state_;
}

HttpAnswerReader::State HttpAnswerReader::readHead(std::string_view& rest) {
    const std::size_t before = head_.size();
    const std::size_t room = AnswerReader::kMaxHeadBytes + kHeadEnd.size() - before;
    head_.append(rest.substr(0, std::min(rest.size(), room)));
    // The end marker may straddle two pieces, so look back a little.
    const std::size_t from = before >= kHeadEnd.size() ? before - (kHeadEnd.size() - 1) : 0;
    const std::size_t end = head_.find(kHeadEnd, from);
    if (end == std::string::npos) {
        rest.remove_prefix(std::min(rest.size(), room));
        return head_.size() > AnswerReader::kMaxHeadBytes ? State::Malformed : State::Reading;
    }
    rest.remove_prefix(end + kHeadEnd.size() - before);
    head_.resize(end);
    const State state = parseHead();
    head_.clear();
    return state;
}

HttpAnswerReader::State HttpAnswerReader::parseHead() {
    std::string_view text(head_);
    std::size_t lineEnd = text.find(kLineEnd);
    const std::string_view statusLine = text.substr(0, lineEnd);
    text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 2);

    // "HTTP/1.1 200 OK"
    if (statusLine.size() < 12 ||
        (statusLine.substr(0, 9) != "HTTP/1.1 " && statusLine.substr(0, 9) != "HTTP/1.0 ") ||
        (statusLine.size() > 12 && statusLine[12] != ' ')) {
        return State::Malformed;
    }
    statusCode_ = 0;
    for (const char c : statusLine.substr(9, 3)) {
        if (c < '0' || c > '9') {
            return State::Malformed;
        }
        statusCode_ = statusCode_ * 10 + (c - '0');
    }

    bool chunked = false;
    bool haveLength = false;
    std::size_t length = 0;
    while (!text.empty()) {
        lineEnd = text.find(kLineEnd);
        const std::string_view line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 2);
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos ||
            std::any_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                        [](char c) { return c <= ' ' || c >= 0x7f; })) {
            return State::Malformed;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = withoutBlanks(line.substr(colon + 1));
        if (sameName(name, "Transfer-Encoding")) {
            // Only chunked is spoken; a coding we cannot undo makes the body unreadable.
            if (!sameName(value, "chunked") || chunked) {
                return State::Malformed;
            }
            chunked = true;
        } else if (sameName(name, "Content-Length")) {
            if (value.empty() || value.size() > 20 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                return State::Malformed;
            }
            std::size_t announced = 0;
            for (const char c : value) {
                announced = std::min(announced * 10 + static_cast<std::size_t>(c - '0'),
                                     maxBodyBytes_ + 1);
            }
            if (haveLength && announced != length) {
                return State::Malformed;
            }
            haveLength = true;
            length = announced;
        }
    }

    if (statusCode_ >= 100 && statusCode_ < 200) {
        // An interim answer ("100 Continue"): the real one follows.
        return ++interimAnswers_ > kMaxInterimAnswers ? State::Malformed : State::Reading;
    }
    // Both framings at once is how answers are smuggled; no honest server sends it.
    if (chunked && haveLength) {
        return State::Malformed;
    }
    if (haveLength && length > maxBodyBytes_) {
        return State::TooLarge;
    }
    if (statusCode_ == 204 || statusCode_ == 304 || (haveLength && length == 0)) {
        phase_ = Phase::Done;
    } else if (chunked) {
        phase_ = Phase::ChunkSize;
    } else if (haveLength) {
        try {
            body_.reserve(length);
        } catch (...) {
            return State::TooLarge;
        }
        bodyLeft_ = length;
        phase_ = Phase::Body;
    } else {
        phase_ = Phase::UntilClose;
    }
    return State::Reading;
}

bool HttpAnswerReader::collectLine(std::string_view& rest, std::size_t limit, bool& overflow) {
    const std::size_t newline = rest.find('\n');
    const std::size_t take = newline == std::string_view::npos ? rest.size() : newline + 1;
    overflow = line_.size() + take > limit + kLineEnd.size();
    if (overflow) {
        return false;
    }
    line_.append(rest.substr(0, take));
    rest.remove_prefix(take);
    if (newline == std::string_view::npos) {
        return false;
    }
    if (line_.size() < 2 || line_[line_.size() - 2] != '\r') {
        overflow = true;  // a bare line feed: not how this framing ends a line
        return false;
    }
    line_.resize(line_.size() - 2);
    return true;
}

HttpAnswerReader::State HttpAnswerReader::readChunkSize(std::string_view& rest) {
    bool bad = false;
    if (!collectLine(rest, kMaxChunkLineBytes, bad)) {
        return bad ? State::Malformed : State::Reading;
    }
    // "1a2b" optionally followed by ";extension", which is ignored.
    const std::string_view line = withoutBlanks(std::string_view(line_).substr(0, line_.find(';')));
    if (line.empty()) {
        return State::Malformed;
    }
    std::size_t size = 0;
    for (const char c : line) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            return State::Malformed;
        }
        size = size * 16 + static_cast<std::size_t>(digit);
        if (size > maxBodyBytes_ - body_.size()) {
            return State::TooLarge;  // more than the body may hold, whatever follows
        }
    }
    line_.clear();
    bodyLeft_ = size;
    phase_ = size == 0 ? Phase::Trailers : Phase::ChunkData;
    return State::Reading;
}

HttpAnswerReader::State HttpAnswerReader::readChunkEnd(std::string_view& rest) {
    bool bad = false;
    if (!collectLine(rest, 0, bad)) {
        return bad ? State::Malformed : State::Reading;
    }
    phase_ = Phase::ChunkSize;
    return State::Reading;
}

HttpAnswerReader::State HttpAnswerReader::readTrailers(std::string_view& rest) {
    const std::size_t before = rest.size();
    bool bad = false;
    const bool whole = collectLine(rest, AnswerReader::kMaxHeadBytes, bad);
    trailerBytes_ += before - rest.size();
    if (bad || trailerBytes_ > AnswerReader::kMaxHeadBytes) {
        return State::Malformed;
    }
    if (whole) {
        phase_ = line_.empty() ? Phase::Done : Phase::Trailers;
        line_.clear();
    }
    return State::Reading;
}

HttpAnswerReader::State HttpAnswerReader::appendBody(std::string_view& rest, std::size_t count) {
    if (count > maxBodyBytes_ - body_.size()) {
        return State::TooLarge;
    }
    try {
        // Grown here rather than by append, in capacities that halve down
        // from the limit: growth then never passes the limit, and the last
        // move holds half the limit and the whole at once. (A string asked
        // for less than twice its capacity takes twice anyway.)
        if (body_.capacity() - body_.size() < count) {
            const std::size_t wanted = std::max(body_.size() + count, 2 * body_.capacity());
            std::size_t grown = maxBodyBytes_;
            while (grown / 2 >= wanted) {
                grown /= 2;
            }
            body_.reserve(grown);
        }
        body_.append(rest.substr(0, count));
    } catch (...) {
        return State::TooLarge;
    }
    rest.remove_prefix(count);
    if (phase_ == Phase::Body || phase_ == Phase::ChunkData) {
        bodyLeft_ -= count;
    }
    return State::Reading;
}

}  // namespace unilib
