// Assembly of one printer-protocol answer, framed by Content-Length and the end of the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace unilib {

// Assembles one HTTP/1.1 answer from pieces of any size. The printer sends one
// answer with a Content-Length and then closes the connection, so an answer is
// complete only when the connection closed right after exactly that many bytes.
class AnswerReader {
  public:
    static constexpr std::size_t kMaxHeadBytes = 16 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

    enum class State { Reading, Complete, Incomplete, Malformed, TooLarge };

    explicit AnswerReader(std::size_t maxBodyBytes = kMaxBodyBytes);

    // Takes the next received piece; returns Reading while more may come, or the
    // failure that makes further reading pointless.
    State feed(const char* data, std::size_t size);
    // The connection closed; returns the final state.
    State finish();

    int statusCode() const { return statusCode_; }
    const std::string& body() const { return body_; }

  private:
    State parseHead();

    std::size_t maxBodyBytes_;
    State state_ = State::Reading;
    bool headDone_ = false;
    std::string head_;
    std::string body_;
    std::size_t contentLength_ = 0;
    int statusCode_ = 0;
};

}  // namespace unilib
