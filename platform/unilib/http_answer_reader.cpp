// Assembly of one general HTTP answer: Content-Length, chunked or until close.
#include "unilib/http_answer_reader.h"

#include <algorithm>

#include "unilib/http_head.h"

namespace unilib {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMaxChunkLineBytes = 1024;
constexpr int kMaxInterimAnswers = 8;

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
    switch (collectHttpHead(head_, rest, AnswerReader::kMaxHeadBytes)) {
        case HeadProgress::More:
            return State::Reading;
        case HeadProgress::TooLong:
            return State::Malformed;
        case HeadProgress::Done:
            break;
    }
    const State state = parseHead();
    head_.clear();
    return state;
}

HttpAnswerReader::State HttpAnswerReader::parseHead() {
    HttpHead head(head_);
    if (!head.readStatusLine(statusCode_)) {
        return State::Malformed;
    }
    bool chunked = false;
    bool haveLength = false;
    std::size_t length = 0;
    std::string_view name;
    std::string_view value;
    while (head.nextField(name, value)) {
        if (sameHttpToken(name, "Transfer-Encoding")) {
            // Only chunked is spoken; a coding we cannot undo makes the body unreadable.
            if (!sameHttpToken(value, "chunked") || chunked) {
                return State::Malformed;
            }
            chunked = true;
        } else if (sameHttpToken(name, "Location")) {
            location_ = std::string(value);
        } else if (sameHttpToken(name, "Content-Length")) {
            std::size_t announced = 0;
            if (value.size() > 20 || !readContentLength(value, maxBodyBytes_, announced)) {
                return State::Malformed;
            }
            if (haveLength && announced != length) {
                return State::Malformed;
            }
            haveLength = true;
            length = announced;
        }
    }
    if (head.malformed()) {
        return State::Malformed;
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
