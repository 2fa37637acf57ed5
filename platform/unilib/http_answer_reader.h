// Assembly of one general HTTP answer: Content-Length, chunked or until close.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "unilib/answer_reader.h"

namespace unilib {

// Assembles one HTTP/1.1 answer as general HTTP servers (IPP printers among
// them) send it: framed by Content-Length, by chunked transfer coding, or by
// the end of the connection. Interim 1xx answers are skipped. The limits are
// those of the printer protocol's own answers: head (and chunk trailers) at
// most AnswerReader::kMaxHeadBytes, body at most the given size after
// de-chunking. The answer is complete as soon as its framing says so; bytes
// after it are not read.
class HttpAnswerReader {
  public:
    enum class State { Reading, Complete, Incomplete, Malformed, TooLarge };

    explicit HttpAnswerReader(std::size_t maxBodyBytes = AnswerReader::kMaxBodyBytes);

    // Takes the next received piece; returns Reading while more is needed.
    State feed(const char* data, std::size_t size);
    // The connection closed; returns the final state.
    State finish();

    int statusCode() const { return statusCode_; }
    // The Location field of the final answer (a redirect's target), as sent.
    const std::string& location() const { return location_; }
    const std::string& body() const { return body_; }
    // Hands the body over without copying it; the reader is done with it.
    std::string takeBody() { return std::move(body_); }

  private:
    enum class Phase { Head, Body, UntilClose, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

    // Each consumes from the front of `rest` and returns the new state.
    State readHead(std::string_view& rest);
    State parseHead();
    State readChunkSize(std::string_view& rest);
    State readChunkEnd(std::string_view& rest);
    State readTrailers(std::string_view& rest);
    State appendBody(std::string_view& rest, std::size_t count);
    // Collects one CRLF-ended line of at most `limit` bytes into line_.
    // Returns true once the line is whole (without its CRLF).
    bool collectLine(std::string_view& rest, std::size_t limit, bool& overflow);

    std::size_t maxBodyBytes_;
    State state_ = State::Reading;
    Phase phase_ = Phase::Head;
    std::string head_;
    std::string line_;
    std::string body_;
    std::string location_;
    std::size_t bodyLeft_ = 0;  // of the announced length or the current chunk
    std::size_t trailerBytes_ = 0;
    int interimAnswers_ = 0;
    int statusCode_ = 0;
};

}  // namespace unilib
