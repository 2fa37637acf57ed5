// Drives the library through scripted connection callbacks: what the printer
// sends, in which pieces, and where the connection fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "unilib/unilib.h"

namespace {

struct Script {
    bool connectFails = false;
    bool connectMakesSocket = true;
    bool receiveFails = false;
    std::string answer;
    std::size_t piece = 4096;

    // Observed.
    std::string sent;
    std::size_t delivered = 0;
    int connects = 0;
    int disconnects = 0;
    std::string ip;
    int32_t port = 0;
};

// The callbacks carry no user data, so the script in use is held here for the
// duration of one test.
Script* script = nullptr;

int32_t fakeConnect(UnilibSocket* socket, const char* ip, int32_t port, void*, int32_t, int32_t) {
    ++script->connects;
    script->delivered = 0;
    script->ip = ip;
    script->port = port;
    if (script->connectMakesSocket) {
        *socket = 7;
    }
    return script->connectFails ? 111 : 1;
}

int32_t fakeDisconnect(UnilibSocket* socket) {
    ++script->disconnects;
    *socket = UNILIB_NO_SOCKET;
    return 1;
}

int32_t fakeSend(UnilibSocket, const char* data, void*, int32_t length) {
    script->sent.append(data, static_cast<std::size_t>(length));
    return 1;
}

int32_t fakeReceive(UnilibSocket, char* buffer, int32_t size, int32_t* received) {
    if (script->receiveFails && script->delivered > 0) {
        *received = 0;
        return 104;
    }
    const std::size_t count = std::min(
        {script->piece, static_cast<std::size_t>(size), script->answer.size() - script->delivered});
    std::memcpy(buffer, script->answer.data() + script->delivered, count);
    script->delivered += count;
    *received = static_cast<int32_t>(count);
    return 1;
}

class UnilibExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        script = &script_;
        ASSERT_EQ(createContext("127.0.0.1:9100", "LF 2500", "de-DE", fakeConnect, fakeDisconnect,
                                fakeSend, fakeReceive, &context_),
                  UNILIB_OK);
    }
    void TearDown() override {
        releaseContext(&context_);
        script = nullptr;
    }

    Script script_;
    UnilibHandle context_ = nullptr;
};

std::string answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(UnilibExchange, ReturnsTheBodyReadInSmallPieces) {
    const std::string body("status\0bytes\xff", 13);
    script_.answer = answer(200, body);
    script_.piece = 1;
    char* buffer = nullptr;
    int32_t length = 0;
    ASSERT_EQ(getPrinterStatus(context_, &buffer, &length), UNILIB_OK);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), body);
    EXPECT_EQ(buffer[length], '\0');
    deleteBuffer(&buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(script_.ip, "127.0.0.1");
    EXPECT_EQ(script_.port, 9100);
    EXPECT_EQ(script_.connects, 1);
    EXPECT_EQ(script_.disconnects, 1);
    EXPECT_NE(script_.sent.find("<GET-PRINTER-STATUS model=\"LF 2500\" language=\"de-DE\"/>"),
              std::string::npos);
}

TEST_F(UnilibExchange, EachOperationNamesItselfAndItsArguments) {
    script_.answer = answer(200, "x");
    UnilibHandle c = context_;
    struct Case {
        const char* expected;
        std::function<int32_t(char**, int32_t*)> call;
    };
    const Case cases[] = {
        {"<PREPARE-TO-PRINT model=\"LF 2500\" language=\"de-DE\"/>",
         [c](char**, int32_t*) { return prepareToPrint(c); }},
        {"<WAKE-PRINTER ", [c](char**, int32_t*) { return wakePrinter(c); }},
        {"<GET-MEDIA-STATUS ", [c](char** b, int32_t* l) { return getMediaStatus(c, b, l); }},
        {"<GET-INK-SYSTEM-STATUS ",
         [c](char** b, int32_t* l) { return getInkSystemStatus(c, b, l); }},
        {"<GET-MEDIA-INFORMATION-COUNTER ",
         [c](char** b, int32_t* l) { return getMediaInformationCounter(c, b, l); }},
        {"<GET-MEDIA-INFORMATION ",
         [c](char** b, int32_t* l) { return getMediaInformation(c, 0, b, l); }},
        {"<GET-FOLDER-CAPABILITY model=\"LF 2500\" language=\"it-IT\" folder=\"Folder\"/>",
         [c](char** b, int32_t* l) { return getFolderCapability(c, b, l, "Folder", "it-IT"); }},
        {"<GET-PROFILE model=\"LF 2500\" language=\"de-DE\" mediaKey=\"K1\" paperMode=\"P2\"/>",
         [c](char** b, int32_t* l) { return getIccProfile(c, "K1", "P2", b, l); }},
    };
    for (const Case& one : cases) {
        script_.sent.clear();
        char* buffer = nullptr;
        int32_t length = 0;
        EXPECT_EQ(one.call(&buffer, &length), UNILIB_OK) << one.expected;
        EXPECT_NE(script_.sent.find(one.expected), std::string::npos) << one.expected;
        deleteBuffer(&buffer);
    }
}

TEST_F(UnilibExchange, FailuresBecomeResultsAndAlwaysDisconnect) {
    struct Case {
        const char* name;
        std::string answer;
        bool connectFails;
        bool connectMakesSocket;
        bool receiveFails;
        int32_t expected;
        int disconnects;
    };
    const Case cases[] = {
        {"asleep", answer(503, ""), false, true, false, UNILIB_PRINTER_ASLEEP, 1},
        {"refused", answer(404, "no"), false, true, false, UNILIB_PRINTER_REFUSED, 1},
        {"closed early", answer(200, "abcdef").substr(0, 40), false, true, false,
         UNILIB_INCOMPLETE_ANSWER, 1},
        {"length lies short", answer(200, "abc") + "def", false, true, false,
         UNILIB_MALFORMED_ANSWER, 1},
        {"garbage", std::string("\x00\xff\x13garbage\r\n\r\n", 14), false, true, false,
         UNILIB_MALFORMED_ANSWER, 1},
        {"oversized", "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n", false, true, false,
         UNILIB_ANSWER_TOO_LARGE, 1},
        {"reset mid-answer", answer(200, std::string(100, 'a')), false, true, true,
         UNILIB_RECEIVE_FAILED, 1},
        {"connect fails after making a socket", "", true, true, false, UNILIB_CONNECT_FAILED, 1},
        {"connect fails without a socket", "", true, false, false, UNILIB_CONNECT_FAILED, 0},
    };
    for (const Case& c : cases) {
        script_ = Script{};
        script_.answer = c.answer;
        script_.piece = 16;
        script_.connectFails = c.connectFails;
        script_.connectMakesSocket = c.connectMakesSocket;
        script_.receiveFails = c.receiveFails;
        char* buffer = nullptr;
        int32_t length = -1;
        EXPECT_EQ(getMediaInformation(context_, 0, &buffer, &length), c.expected) << c.name;
        EXPECT_EQ(buffer, nullptr) << c.name;
        EXPECT_EQ(script_.disconnects, c.disconnects) << c.name;
    }
}

TEST(UnilibContext, RefusesWhatItCannotUse) {
    UnilibHandle context = nullptr;
    EXPECT_EQ(createContext("printer:80", "m", "en-US", fakeConnect, fakeDisconnect, fakeSend,
                            fakeReceive, &context),
              UNILIB_INVALID_ARGUMENT);
    EXPECT_EQ(createContext("127.0.0.1", "m", "en-US", nullptr, fakeDisconnect, fakeSend,
                            fakeReceive, &context),
              UNILIB_INVALID_ARGUMENT);
    EXPECT_EQ(context, nullptr);
    char* buffer = nullptr;
    int32_t length = 0;
    EXPECT_EQ(getPrinterStatus(nullptr, &buffer, &length), UNILIB_INVALID_ARGUMENT);
}

TEST(UnilibVersion, IsReturnedAsReleasableText) {
    char* text = nullptr;
    int32_t length = 0;
    ASSERT_EQ(getLibVersion(&text, &length), UNILIB_OK);
    EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(length));
    EXPECT_GT(length, 0);
    deleteBuffer(&text);
    EXPECT_EQ(text, nullptr);
}

}  // namespace
