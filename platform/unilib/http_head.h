// The head of an HTTP answer walked field by field, shared by both answer readers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unilib {

// Walks the head of one HTTP/1.x answer (without its closing blank line):
// the status line, then one header field per line. Both answer readers share
// it, so the two protocols agree on what a well-formed head is; what the
// fields mean is each reader's own business.
class HttpHead {
  public:
    explicit HttpHead(std::string_view head);

    // "HTTP/1.1 200 OK" or "HTTP/1.0 ..."; false when the status line is not
    // that shape.
    bool readStatusLine(int& statusCode);
    // The next field, its value without surrounding blanks. False at the end
    // of the head or at a line that is no field (then malformed() is true).
    bool nextField(std::string_view& name, std::string_view& value);
    bool malformed() const { return malformed_; }

  private:
    std::string_view nextLine();

    std::string_view rest_;
    bool malformed_ = false;
};

enum class HeadProgress { More, Done, TooLong };

// Moves bytes from the front of `piece` to `head` up to the blank line that
// ends an HTTP head, never holding more than `maxBytes` plus that line. Done:
// `head` is the head without its blank line, and `piece` starts at the body.
HeadProgress collectHttpHead(std::string& head, std::string_view& piece, std::size_t maxBytes);

// `text` without the spaces and tabs around it.
std::string_view withoutBlanks(std::string_view text);

// ASCII case-insensitive, as HTTP compares field names and codings.
bool sameHttpToken(std::string_view a, std::string_view b);

// A Content-Length value: digits only. The value saturates at limit + 1, so
// any number of digits is safe and anything above the limit stays above it.
bool readContentLength(std::string_view text, std::size_t limit, std::size_t& length);

}  // namespace unilib
