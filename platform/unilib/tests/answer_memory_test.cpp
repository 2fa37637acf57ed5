// What a printer's answer may make the library hold, counted by replacing the
// global allocation functions of this test program. The answers are made up
// as they are received, so the test itself holds none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "counting_allocator.h"
#include "unilib/answer_reader.h"
#include "unilib/unilib.h"

namespace {

// An answer with the given head whose body is `bodyBytes` of 'x'.
struct Answer {
    std::string head;
    std::size_t bodyBytes = 0;
    std::size_t delivered = 0;
};
Answer answer;

int32_t fakeConnect(UnilibSocket* socket, const char*, int32_t, void*, int32_t, int32_t) {
    *socket = 5;
    answer.delivered = 0;
    return 1;
}

int32_t fakeDisconnect(UnilibSocket* socket) {
    *socket = UNILIB_NO_SOCKET;
    return 1;
}

int32_t fakeSend(UnilibSocket, const char*, void*, int32_t) {
    return 1;
}

int32_t fakeReceive(UnilibSocket, char* buffer, int32_t size, int32_t* received) {
    const std::size_t total = answer.head.size() + answer.bodyBytes;
    const std::size_t count = std::min(static_cast<std::size_t>(size), total - answer.delivered);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = answer.delivered + i;
        buffer[i] = at < answer.head.size() ? answer.head[at] : 'x';
    }
    answer.delivered += count;
    *received = static_cast<int32_t>(count);
    return 1;
}

// Runs one profile request against `answer`; the peak bytes held above what
// was held before, with the answer's result and length.
std::size_t peakOfRequest(int32_t& result, int32_t& length) {
    UnilibHandle context = nullptr;
    EXPECT_EQ(createContext("127.0.0.1", "LF 2500", "en-US", fakeConnect, fakeDisconnect, fakeSend,
                            fakeReceive, &context),
              UNILIB_OK);
    char* buffer = nullptr;
    length = 0;
    const std::size_t peak =
        peakBytesDuring([&] { result = getIccProfile(context, "M001", "P1", &buffer, &length); });
    deleteBuffer(&buffer);
    releaseContext(&context);
    return peak;
}

// The request, the head and a few receive pieces.
constexpr std::size_t kSmallBytes = 256 * 1024;

}  // namespace

TEST(AnswerMemory, HugeAnnouncedLengthIsRefusedWithoutHoldingTheBody) {
    // 100 MB announced and really sent: nothing of it may be held.
    answer = {"HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n", 104857600, 0};
    int32_t result = 0;
    int32_t length = 0;
    const std::size_t peak = peakOfRequest(result, length);
    EXPECT_EQ(result, UNILIB_ANSWER_TOO_LARGE);
    EXPECT_LE(peak, kSmallBytes);
    EXPECT_LT(answer.delivered, kSmallBytes);
    std::cout << "100 MB announced: peak " << peak << " bytes\n";
}

TEST(AnswerMemory, EndlessHeadIsRefusedAtItsLimit) {
    answer = {"HTTP/1.1 200 OK\r\nX-Padding: ", 64u * 1024 * 1024, 0};
    int32_t result = 0;
    int32_t length = 0;
    const std::size_t peak = peakOfRequest(result, length);
    EXPECT_EQ(result, UNILIB_MALFORMED_ANSWER);
    EXPECT_LE(peak, unilib::AnswerReader::kMaxHeadBytes + kSmallBytes);
}

TEST(AnswerMemory, LargestAllowedAnswerIsHeldOnceWhileHandedOver) {
    constexpr std::size_t limit = unilib::AnswerReader::kMaxBodyBytes;
    answer = {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(limit) + "\r\n\r\n", limit, 0};
    int32_t result = 0;
    int32_t length = 0;
    const std::size_t peak = peakOfRequest(result, length);
    EXPECT_EQ(result, UNILIB_OK);
    EXPECT_EQ(static_cast<std::size_t>(length), limit);
    // The received body and the caller's copy.
    EXPECT_LE(peak, 2 * limit + kSmallBytes);
    std::cout << limit << "-byte answer: peak " << peak << " bytes\n";
}
