#include "unilib/http_answer_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Reader = unilib::HttpAnswerReader;
using State = Reader::State;

State readInPieces(Reader& reader, const std::string& bytes, std::size_t piece) {
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const State state = reader.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
        if (state != State::Reading) {
            return state;
        }
    }
    return reader.finish();
}

TEST(HttpAnswerReader, EveryFramingGivesTheSameBodyWhateverThePieceSize) {
    const std::string body("\x01\x01\0\0ipp\r\n\r\nbody", 15);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"content length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 15\r\n\r\n" + body},
        // As CUPS answers: chunks of any size, extensions, trailers; lower-case names.
        {"chunked",
         std::string("HTTP/1.1 200 OK\r\ntransfer-encoding:  Chunked \r\n\r\n"
                     "4\r\n\x01\x01\0\0\r\nA;name=value\r\nipp\r\n\r\nbod\r\n1\r\ny\r\n"
                     "0\r\nX-Trailer: 1\r\n\r\n",
                     109)},
        {"until close", "HTTP/1.0 200 OK\r\nContent-Type: application/ipp\r\n\r\n" + body},
        {"after an interim answer",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n" + body},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {1u, 2u, 5u, 64u, 4096u}) {
            Reader reader;
            ASSERT_EQ(readInPieces(reader, c.bytes, piece), State::Complete) << c.name << piece;
            EXPECT_EQ(reader.statusCode(), 200);
            EXPECT_EQ(reader.body(), body) << c.name << " in pieces of " << piece;
        }
    }
}

TEST(HttpAnswerReader, CompleteAnswerNeedsNoCloseAndIgnoresWhatFollows) {
    Reader reader;
    const std::string bytes = "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n";
    EXPECT_EQ(reader.feed(bytes.data(), bytes.size()), State::Complete);
    EXPECT_EQ(reader.statusCode(), 404);
    EXPECT_EQ(reader.feed("garbage", 7), State::Complete);
    EXPECT_EQ(reader.body(), "");
}

TEST(HttpAnswerReader, RefusesAnswersThatDoNotHoldTogetherOrExceedTheLimits) {
    constexpr std::size_t kLimit = 64;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        State expected;
    };
    const Case cases[] = {
        // The rest of a chunk that claims more than it brings never comes.
        {"chunk shorter than its size", chunked + "10\r\nabc\r\n0\r\n\r\n", State::Incomplete},
        {"chunk longer than its size", chunked + "2\r\nabcdef\r\n0\r\n\r\n", State::Malformed},
        {"size that is no number", chunked + "zz\r\nab\r\n", State::Malformed},
        {"size line without end", chunked + std::string(2000, '1'), State::Malformed},
        {"bare line feeds", chunked + "2\nab\n0\n\n", State::Malformed},
        {"size beyond the body limit", chunked + "FFFFFFFFFFFFFFFFFFFF\r\n", State::TooLarge},
        {"chunks without end", chunked + [] {
             std::string endless;
             for (int i = 0; i < 40; ++i) endless += "8\r\n01234567\r\n";
             return endless;
         }(),
         State::TooLarge},
        {"closed between chunks", chunked + "3\r\nabc\r\n", State::Incomplete},
        {"closed before the last chunk's end", chunked + "3\r\nabc\r\n0\r\n", State::Incomplete},
        {"endless trailers", chunked + "0\r\n" + std::string(20000, 'x'), State::Malformed},
        {"length beyond the body limit", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n",
         State::TooLarge},
        {"body until close beyond the limit",
         "HTTP/1.1 200 OK\r\n\r\n" + std::string(kLimit + 1, 'x'), State::TooLarge},
        {"both framings", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n" + chunked.substr(17),
         State::Malformed},
        {"a coding we cannot undo", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n",
         State::Malformed},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabc",
         State::Malformed},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", State::Malformed},
        {"endless head", "HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'h'), State::Malformed},
        {"endless interim answers", [] {
             std::string interim;
             for (int i = 0; i < 10; ++i) interim += "HTTP/1.1 100 Continue\r\n\r\n";
             return interim;
         }(),
         State::Malformed},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {1u, 7u, 4096u}) {
            Reader reader(kLimit);
            EXPECT_EQ(readInPieces(reader, c.bytes, piece), c.expected) << c.name << " " << piece;
            EXPECT_LE(reader.body().size(), kLimit);
        }
    }
}

}  // namespace
