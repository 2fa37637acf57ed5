#include "unilib/answer_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using State = unilib::AnswerReader::State;

State readInPieces(unilib::AnswerReader& reader, const std::string& bytes, std::size_t piece) {
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const State state = reader.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
        if (state != State::Reading) {
            return state;
        }
    }
    return reader.finish();
}

TEST(AnswerReader, SameAnswerWhateverThePieceSize) {
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 11\r\n\r\nhello\r\n\r\nxy";
    for (std::size_t piece : {1u, 2u, 3u, 7u, 64u, 4096u}) {
        unilib::AnswerReader reader;
        ASSERT_EQ(readInPieces(reader, answer, piece), State::Complete) << piece;
        EXPECT_EQ(reader.statusCode(), 200);
        EXPECT_EQ(reader.body(), "hello\r\n\r\nxy") << piece;
    }
}

TEST(AnswerReader, RejectsAnswersThatDoNotHoldTogether) {
    struct Case {
        const char* name;
        std::string bytes;
        State expected;
    };
    const Case cases[] = {
        {"closed before the head ended", "HTTP/1.1 200 OK\r\nContent-Le", State::Incomplete},
        {"closed before the body ended", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
         State::Incomplete},
        {"nothing at all", "", State::Incomplete},
        {"more bytes than announced", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabc",
         State::Malformed},
        {"no length", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\nabc", State::Malformed},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         State::Malformed},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", State::Malformed},
        {"two different lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", State::Malformed},
        {"not HTTP", "\x89PNG\r\n\x1a\n\x7f\x01\rIHDR garbage\r\n\r\n", State::Malformed},
        {"status not numeric", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n", State::Malformed},
        {"header without colon", "HTTP/1.1 200 OK\r\nContent-Length 0\r\n\r\n", State::Malformed},
        {"100 MB announced", "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n",
         State::TooLarge},
        {"absurd length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         State::TooLarge},
        {"empty body is fine", "HTTP/1.1 503 Asleep\r\nContent-Length: 0\r\n\r\n", State::Complete},
    };
    for (const Case& c : cases) {
        unilib::AnswerReader reader;
        EXPECT_EQ(readInPieces(reader, c.bytes, 5), c.expected) << c.name;
    }
}

TEST(AnswerReader, EndlessHeadIsCutOff) {
    unilib::AnswerReader reader;
    const std::string line = "X-Filler: " + std::string(1000, 'a') + "\r\n";
    State state = reader.feed("HTTP/1.1 200 OK\r\n", 17);
    std::size_t fed = 17;
    while (state == State::Reading && fed < 10 * unilib::AnswerReader::kMaxHeadBytes) {
        state = reader.feed(line.data(), line.size());
        fed += line.size();
    }
    EXPECT_EQ(state, State::Malformed);
    EXPECT_LE(fed, unilib::AnswerReader::kMaxHeadBytes + 2 * line.size());
}

TEST(AnswerReader, BodyLimitIsTheConfiguredOne) {
    unilib::AnswerReader small(4);
    const std::string over = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde";
    EXPECT_EQ(readInPieces(small, over, 100), State::TooLarge);
    unilib::AnswerReader exact(5);
    EXPECT_EQ(readInPieces(exact, over, 100), State::Complete);
}

}  // namespace
