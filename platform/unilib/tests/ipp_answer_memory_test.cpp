// What an IPP printer's answer may make the library hold, counted by replacing
// the global allocation functions of this test program. The answers are made
// up as they are received, so the test itself holds none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>

#include "counting_allocator.h"
#include "unilib/answer_reader.h"
#include "unilib/unilib.h"

namespace {

// A head, then chunks of `chunk` bytes without end (the printer never stops).
struct Endless {
    std::string head;
    std::string chunk;
    std::size_t delivered = 0;
};
Endless endless;

int32_t fakeConnect(UnilibSocket* socket, const char*, int32_t, void*, int32_t, int32_t) {
    *socket = 5;
    endless.delivered = 0;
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
    for (int32_t i = 0; i < size; ++i) {
        const std::size_t at = endless.delivered + static_cast<std::size_t>(i);
        buffer[i] = at < endless.head.size()
                        ? endless.head[at]
                        : endless.chunk[(at - endless.head.size()) % endless.chunk.size()];
    }
    endless.delivered += static_cast<std::size_t>(size);
    *received = size;
    return 1;
}

std::size_t peakOfStatus(int32_t& result) {
    UnilibHandle context = nullptr;
    EXPECT_EQ(createContext("ipp://127.0.0.1:631", "LF 2500", "en-US", fakeConnect, fakeDisconnect,
                            fakeSend, fakeReceive, &context),
              UNILIB_OK);
    char* buffer = nullptr;
    int32_t length = 0;
    const std::size_t peak =
        peakBytesDuring([&] { result = getPrinterStatus(context, &buffer, &length); });
    EXPECT_EQ(buffer, nullptr);
    releaseContext(&context);
    return peak;
}

constexpr std::size_t kSmallBytes = 256 * 1024;
constexpr std::size_t kLimit = unilib::AnswerReader::kMaxBodyBytes;

}  // namespace

TEST(IppAnswerMemory, EndlessChunkedBodyIsRefusedAtTheBodyLimit) {
    endless = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
               "1000\r\n" + std::string(4096, 'c') + "\r\n", 0};
    int32_t result = 0;
    const std::size_t peak = peakOfStatus(result);
    EXPECT_EQ(result, UNILIB_ANSWER_TOO_LARGE);
    // A body of unknown length grows as it arrives, never past the limit; its
    // last move holds half the limit and the whole at once.
    EXPECT_LE(peak, kLimit + kLimit / 2 + kSmallBytes);
    EXPECT_LT(endless.delivered, kLimit + kLimit / 8);
    std::cout << "endless chunked body: peak " << peak << " bytes\n";
}

TEST(IppAnswerMemory, ChunkSizeBeyondTheLimitIsRefusedWithoutReadingIt) {
    endless = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFF\r\n",
               std::string(4096, 'x'), 0};
    int32_t result = 0;
    const std::size_t peak = peakOfStatus(result);
    EXPECT_EQ(result, UNILIB_ANSWER_TOO_LARGE);
    EXPECT_LE(peak, kSmallBytes);
    EXPECT_LE(endless.delivered, 4096u);
}
