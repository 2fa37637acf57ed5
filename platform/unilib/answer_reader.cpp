// Assembly of one printer-protocol answer, framed by Content-Length and the end of the connection.
#include "unilib/answer_reader.h"

#include <string_view>

#include "unilib/http_head.h"

namespace unilib {

AnswerReader::AnswerReader(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

AnswerReader::State AnswerReader::feed(const char* data, std::size_t size) {
    if (state_ != State::Reading || size == 0) {
        return state_;
    }
    std::string_view piece(data, size);
    if (!headDone_) {
        switch (collectHttpHead(head_, piece, kMaxHeadBytes)) {
            case HeadProgress::More:
                return state_;
            case HeadProgress::TooLong:
                state_ = State::Malformed;
                return state_;
            case HeadProgress::Done:
                break;
        }
        headDone_ = true;
        state_ = parseHead();
        if (state_ != State::Reading) {
            return state_;
        }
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
    HttpHead head(head_);
    if (!head.readStatusLine(statusCode_)) {
        return State::Malformed;
    }
    bool haveLength = false;
    std::string_view name;
    std::string_view value;
    while (head.nextField(name, value)) {
        if (sameHttpToken(name, "Transfer-Encoding")) {
            return State::Malformed;  // only Content-Length framing is spoken
        }
        if (sameHttpToken(name, "Content-Length")) {
            std::size_t length = 0;
            if (!readContentLength(value, maxBodyBytes_, length)) {
                return State::Malformed;
            }
            if (length > maxBodyBytes_) {
                return State::TooLarge;
            }
            if (haveLength && length != contentLength_) {
                return State::Malformed;
            }
            haveLength = true;
            contentLength_ = length;
        }
    }
    if (head.malformed()) {
        return State::Malformed;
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
