// Drives the library's IPP side through scripted connection callbacks: a
// printer that answers each request as the test says, in pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ipp_test_messages.h"
#include "unilib/unilib.h"

namespace {

// One HTTP request as the printer received it.
struct Sent {
    int32_t port = 0;
    std::string head;
    std::string body;
};

struct Printer {
    // Makes the whole answer (HTTP included) to the request; the request's
    // IPP message is decoded already (empty for a GET).
    std::function<std::string(const Sent&, ipp_t*)> respond;
    std::size_t piece = 4096;

    std::vector<Sent> sent;
    std::string pending;
    std::size_t delivered = 0;
    int disconnects = 0;
    std::string ip;
};

Printer* printer = nullptr;

int32_t fakeConnect(UnilibSocket* socket, const char* ip, int32_t port, void*, int32_t, int32_t) {
    printer->ip = ip;
    printer->sent.push_back({port, "", ""});
    printer->pending.clear();
    printer->delivered = 0;
    *socket = 9;
    return 1;
}

int32_t fakeDisconnect(UnilibSocket* socket) {
    ++printer->disconnects;
    *socket = UNILIB_NO_SOCKET;
    return 1;
}

int32_t fakeSend(UnilibSocket, const char* data, void*, int32_t length) {
    const std::string text(data, static_cast<std::size_t>(length));
    Sent& sent = printer->sent.back();
    const std::size_t end = text.find("\r\n\r\n");
    sent.head = text.substr(0, end);
    sent.body = text.substr(end + 4);
    const unilib::IppMessage request = ipptest::decode(sent.body);
    printer->pending = printer->respond(sent, request.get());
    return 1;
}

int32_t fakeReceive(UnilibSocket, char* buffer, int32_t size, int32_t* received) {
    const std::size_t count = std::min({printer->piece, static_cast<std::size_t>(size),
                                        printer->pending.size() - printer->delivered});
    std::memcpy(buffer, printer->pending.data() + printer->delivered, count);
    printer->delivered += count;
    *received = static_cast<int32_t>(count);
    return 1;
}

int requestIdOf(ipp_t* request) {
    return request == nullptr ? 0 : ippGetRequestId(request);
}

class IppExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        printer = &printer_;
        ASSERT_EQ(createContext("ipp://localhost:8631/ipp/lf", "LF 2500", "de-DE", fakeConnect,
                                fakeDisconnect, fakeSend, fakeReceive, &context_),
                  UNILIB_OK);
    }
    void TearDown() override {
        releaseContext(&context_);
        printer = nullptr;
    }

    // Every request answered successfully with the given attributes.
    void answerWith(const std::function<void(ipp_t*)>& fill, bool chunked = true) {
        printer_.respond = [fill, chunked](const Sent&, ipp_t* request) {
            const std::string body =
                ipptest::answer(IPP_STATUS_OK, requestIdOf(request), fill);
            return chunked ? ipptest::chunkedHttpAnswer(200, body, 100)
                           : ipptest::httpAnswer(200, body);
        };
    }

    std::string status(int32_t& result) {
        char* buffer = nullptr;
        int32_t length = 0;
        result = getPrinterStatus(context_, &buffer, &length);
        std::string text = buffer == nullptr ? "" : std::string(buffer, length);
        deleteBuffer(&buffer);
        return text;
    }

    Printer printer_;
    UnilibHandle context_ = nullptr;
};

using Call = std::function<int32_t(UnilibHandle, char**, int32_t*)>;

TEST_F(IppExchange, EachCallAsksForItsAttributes) {
    answerWith(nullptr);
    struct Case {
        const char* name;
        Call call;
        std::vector<std::vector<std::string>> requested;  // per request; empty: Validate-Job
    };
    const Case cases[] = {
        {"status", [](UnilibHandle c, char** b, int32_t* l) { return getPrinterStatus(c, b, l); },
         {{"printer-state", "printer-state-reasons", "printer-state-message",
           "printer-is-accepting-jobs", "printer-alert", "printer-alert-description"}}},
        {"media status",
         [](UnilibHandle c, char** b, int32_t* l) { return getMediaStatus(c, b, l); },
         {{"media-ready", "media-col-ready", "printer-input-tray"}}},
        {"ink", [](UnilibHandle c, char** b, int32_t* l) { return getInkSystemStatus(c, b, l); },
         {{"printer-supply", "marker-levels", "printer-supply-description", "marker-colors",
           "marker-high-levels", "marker-low-levels", "marker-names", "marker-types",
           "marker-message"}}},
        {"media information",
         [](UnilibHandle c, char** b, int32_t* l) { return getMediaInformation(c, 0, b, l); },
         {{"media-col-database", "media-supported", "media-size-supported",
           "media-type-supported", "media-source-supported"}}},
        {"counter",
         [](UnilibHandle c, char** b, int32_t* l) { return getMediaInformationCounter(c, b, l); },
         {{"printer-config-change-time", "printer-config-change-date-time", "media-col-ready"}}},
        {"profile",
         [](UnilibHandle c, char** b, int32_t* l) { return getIccProfile(c, "M1", "P1", b, l); },
         {{"printer-icc-profiles"}}},
        {"wake", [](UnilibHandle c, char**, int32_t*) { return wakePrinter(c); },
         {{"printer-state"}}},
        {"prepare", [](UnilibHandle c, char**, int32_t*) { return prepareToPrint(c); },
         {{"printer-state", "printer-is-accepting-jobs", "printer-state-reasons",
           "printer-state-message"},
          {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_.sent.clear();
        char* buffer = nullptr;
        int32_t length = 0;
        EXPECT_EQ(c.call(context_, &buffer, &length), UNILIB_OK);
        deleteBuffer(&buffer);
        ASSERT_EQ(printer_.sent.size(), c.requested.size());
        for (std::size_t i = 0; i < c.requested.size(); ++i) {
            const Sent& sent = printer_.sent[i];
            EXPECT_EQ(printer_.ip, "127.0.0.1");
            EXPECT_EQ(sent.port, 8631);
            EXPECT_EQ(sent.head.substr(0, sent.head.find("\r\n")), "POST /ipp/lf HTTP/1.1");
            EXPECT_NE(sent.head.find("\r\nHost: localhost:8631\r\n"), std::string::npos);
            EXPECT_NE(sent.head.find("\r\nContent-Type: application/ipp\r\n"), std::string::npos);
            const unilib::IppMessage request = ipptest::decode(sent.body);
            ASSERT_TRUE(request);
            EXPECT_EQ(ippGetOperation(request.get()), c.requested[i].empty()
                                                          ? IPP_OP_VALIDATE_JOB
                                                          : IPP_OP_GET_PRINTER_ATTRIBUTES);
            EXPECT_EQ(ipptest::keywords(request.get(), "requested-attributes"), c.requested[i]);
            ipp_attribute_t* uri = ippFindAttribute(request.get(), "printer-uri", IPP_TAG_URI);
            ASSERT_NE(uri, nullptr);
            EXPECT_STREQ(ippGetString(uri, 0, nullptr), "ipp://localhost:8631/ipp/lf");
            ipp_attribute_t* language =
                ippFindAttribute(request.get(), "attributes-natural-language", IPP_TAG_LANGUAGE);
            ASSERT_NE(language, nullptr);
            EXPECT_STREQ(ippGetString(language, 0, nullptr), "de-de");
        }
    }
    EXPECT_EQ(printer_.disconnects, 9);
}

TEST_F(IppExchange, StatusesAndBrokenAnswersBecomeResults) {
    struct Case {
        const char* name;
        std::function<std::string(int id)> answer;
        int32_t expected;
    };
    const auto ipp = [](ipp_status_t status) {
        return [status](int id) { return ipptest::httpAnswer(200, ipptest::answer(status, id)); };
    };
    const Case cases[] = {
        {"successful, some attributes ignored", ipp(IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED),
         UNILIB_OK},
        {"not found", ipp(IPP_STATUS_ERROR_NOT_FOUND), UNILIB_PRINTER_REFUSED},
        {"not authorized", ipp(IPP_STATUS_ERROR_NOT_AUTHORIZED), UNILIB_PRINTER_REFUSED},
        {"internal error", ipp(IPP_STATUS_ERROR_INTERNAL), UNILIB_PRINTER_REFUSED},
        {"service unavailable", ipp(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE), UNILIB_PRINTER_ASLEEP},
        {"HTTP 503", [](int) { return ipptest::httpAnswer(503, ""); }, UNILIB_PRINTER_ASLEEP},
        {"HTTP 404", [](int) { return ipptest::httpAnswer(404, "<html/>"); },
         UNILIB_PRINTER_REFUSED},
        {"another request's answer",
         [](int id) { return ipptest::httpAnswer(200, ipptest::answer(IPP_STATUS_OK, id + 1)); },
         UNILIB_MALFORMED_ANSWER},
        {"cut off",
         [](int id) {
             const std::string body = ipptest::answer(IPP_STATUS_OK, id);
             return ipptest::httpAnswer(200, body.substr(0, body.size() - 5));
         },
         UNILIB_MALFORMED_ANSWER},
        {"no IPP at all", [](int) { return ipptest::httpAnswer(200, "<html>hello</html>"); },
         UNILIB_MALFORMED_ANSWER},
        {"value length beyond the message",
         [](int id) {
             // printer-state-message announced as 65535 bytes, then a megabyte.
             std::string body = ipptest::answer(IPP_STATUS_OK, id);
             body.pop_back();  // end-of-attributes
             body += std::string("\x04\x41\x00\x15printer-state-message\xff\xff", 27);
             body += std::string(1 << 20, 'x');
             return ipptest::httpAnswer(200, body);
         },
         UNILIB_MALFORMED_ANSWER},
        {"HTTP framing broken",
         [](int) { return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nq\r\n"); },
         UNILIB_MALFORMED_ANSWER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_.respond = [&c](const Sent&, ipp_t* request) {
            return c.answer(requestIdOf(request));
        };
        printer_.piece = 13;
        int32_t result = 0;
        const std::string text = status(result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(text.empty(), c.expected != UNILIB_OK);
    }
}

TEST_F(IppExchange, LargeAnswersWithinTheLimitsAreRenderedWhole) {
    // A megabyte of supply descriptions in values of IPP's largest size.
    answerWith([](ipp_t* answer) {
        const std::string value(32767, 'v');
        std::vector<const char*> values(32, value.c_str());
        ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-supply-description", 32,
                      nullptr, values.data());
    });
    printer_.piece = 4096;
    int32_t result = 0;
    const std::string text = status(result);
    ASSERT_EQ(result, UNILIB_OK);
    const std::string element = "<printer-supply-description type=\"textWithoutLanguage\">" +
                                std::string(32767, 'v') + "</printer-supply-description>\n";
    std::size_t found = 0;
    for (std::size_t at = text.find(element); at != std::string::npos;
         at = text.find(element, at + 1)) {
        ++found;
    }
    EXPECT_EQ(found, 32u);
}

// printer-icc-profiles with the given (name, url) entries.
std::function<void(ipp_t*)> profiles(std::vector<std::pair<std::string, std::string>> entries) {
    return [entries](ipp_t* answer) {
        ipp_attribute_t* list = nullptr;
        for (const auto& [name, url] : entries) {
            unilib::IppMessage profile(ippNew());
            ippAddString(profile.get(), IPP_TAG_ZERO, IPP_TAG_NAME, "profile-name", nullptr,
                         name.c_str());
            ippAddString(profile.get(), IPP_TAG_ZERO, IPP_TAG_URI, "profile-url", nullptr,
                         url.c_str());
            if (list == nullptr) {
                list = ippAddCollection(answer, IPP_TAG_PRINTER, "printer-icc-profiles",
                                        profile.get());
            } else {
                ippSetCollection(answer, &list, ippGetCount(list), profile.get());
            }
        }
    };
}

TEST_F(IppExchange, ProfileIsChosenByKeyAndModeAndFetchedFromThePrintersOwnHost) {
    const std::string icc = std::string("\0\0\x0c\x44lcms\x02\x10\0\0mntrRGB", 19) +
                            std::string(3000, '\xa5');
    const auto fill = profiles({{"M001-P1", "http://localhost:9000/p/M001-P1.icc"},
                                {"M001", "http://127.0.0.1/M001.icc?v=2"},
                                {"M002-P2", "http://LOCALHOST:9001/M002-P2.icc#x"}});
    printer_.respond = [&](const Sent& sent, ipp_t* request) {
        if (request != nullptr) {
            return ipptest::chunkedHttpAnswer(
                200, ipptest::answer(IPP_STATUS_OK, requestIdOf(request), fill), 64);
        }
        return sent.head.find("/missing") != std::string::npos
                   ? ipptest::httpAnswer(404, "")
                   : ipptest::chunkedHttpAnswer(200, icc, 1000);
    };
    struct Case {
        const char* key;
        const char* mode;
        std::string request;  // the GET's first lines; empty: no fetch
        int32_t port;
    };
    const Case cases[] = {
        {"M001", "P1", "GET /p/M001-P1.icc HTTP/1.1\r\nHost: localhost:9000", 9000},
        // The Host field as libcups writes it: "localhost" for a loopback address.
        {"M001", "", "GET /M001.icc?v=2 HTTP/1.1\r\nHost: localhost:80", 80},
        {"M002", "P2", "GET /M002-P2.icc HTTP/1.1\r\nHost: localhost:9001", 9001},
        {"", "", "GET /p/M001-P1.icc HTTP/1.1\r\nHost: localhost:9000", 9000},
        {"M001", "P9", "", 0},
        {"m001", "p1", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.mode);
        printer_.sent.clear();
        char* buffer = nullptr;
        int32_t length = 0;
        ASSERT_EQ(getIccProfile(context_, c.key, c.mode, &buffer, &length), UNILIB_OK);
        const std::string envelope(buffer, static_cast<std::size_t>(length));
        deleteBuffer(&buffer);
        if (c.request.empty()) {
            EXPECT_EQ(printer_.sent.size(), 1u);
            EXPECT_NE(envelope.find("<GET-PROFILE-RESPONSE outcome=\"PROFILE NOT FOUND\">"
                                    "</GET-PROFILE-RESPONSE>"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(printer_.sent.size(), 2u);
        EXPECT_EQ(printer_.sent[1].head.substr(0, c.request.size()), c.request);
        EXPECT_EQ(printer_.sent[1].port, c.port);
        EXPECT_EQ(printer_.ip, "127.0.0.1");
        EXPECT_NE(envelope.find("<GET-PROFILE-RESPONSE outcome=\"OK\"><ProfileContents>AAAMRGxjbXMCEAAAbW50clJHQqWlpaWl"),
                  std::string::npos);
    }
}

TEST_F(IppExchange, ProfileElsewhereThanThePrinterIsNeverFetched) {
    for (const char* url : {"http://127.0.0.2:9000/x.icc", "http://evil.example/x.icc",
                            "https://localhost/x.icc", "ftp://localhost/x.icc",
                            "http://localhost@127.0.0.2/x.icc", "http://localhost:0/x.icc",
                            "http://localhost", "file:///etc/passwd", "http://localhost/a b"}) {
        SCOPED_TRACE(url);
        const auto fill = profiles({{"M1-P1", url}});
        printer_.respond = [&fill](const Sent&, ipp_t* request) {
            return ipptest::httpAnswer(200,
                                       ipptest::answer(IPP_STATUS_OK, requestIdOf(request), fill));
        };
        printer_.sent.clear();
        char* buffer = nullptr;
        int32_t length = 0;
        EXPECT_EQ(getIccProfile(context_, "M1", "P1", &buffer, &length), UNILIB_MALFORMED_ANSWER);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(printer_.sent.size(), 1u);
    }
}

TEST_F(IppExchange, ProfileTheServerRefusesFailsTheCall) {
    const auto fill = profiles({{"M1-P1", "http://localhost:9000/x.icc"}});
    for (int status : {404, 503}) {
        printer_.respond = [&](const Sent&, ipp_t* request) {
            return request != nullptr ? ipptest::httpAnswer(200, ipptest::answer(
                                                                      IPP_STATUS_OK,
                                                                      requestIdOf(request), fill))
                                      : ipptest::httpAnswer(status, "gone");
        };
        char* buffer = nullptr;
        int32_t length = 0;
        EXPECT_EQ(getIccProfile(context_, "M1", "P1", &buffer, &length),
                  status == 404 ? UNILIB_PRINTER_REFUSED : UNILIB_PRINTER_ASLEEP);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(IppExchange, PrepareNeedsAPrinterThatTakesJobs) {
    struct Case {
        ipp_pstate_t state;
        bool accepting;
        ipp_status_t validation;
        int32_t expected;
        std::size_t requests;
    };
    const Case cases[] = {
        {IPP_PSTATE_IDLE, true, IPP_STATUS_OK, UNILIB_OK, 2},
        {IPP_PSTATE_PROCESSING, true, IPP_STATUS_OK, UNILIB_OK, 2},
        {IPP_PSTATE_STOPPED, true, IPP_STATUS_OK, UNILIB_PRINTER_REFUSED, 1},
        {IPP_PSTATE_IDLE, false, IPP_STATUS_OK, UNILIB_PRINTER_REFUSED, 1},
        {IPP_PSTATE_IDLE, true, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, UNILIB_PRINTER_REFUSED, 2},
    };
    for (const Case& c : cases) {
        printer_.respond = [&c](const Sent&, ipp_t* request) {
            const bool validate = ippGetOperation(request) == IPP_OP_VALIDATE_JOB;
            return ipptest::httpAnswer(
                200, ipptest::answer(validate ? c.validation : IPP_STATUS_OK, requestIdOf(request),
                                     [&c](ipp_t* answer) {
                                         ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM,
                                                       "printer-state", c.state);
                                         ippAddBoolean(answer, IPP_TAG_PRINTER,
                                                       "printer-is-accepting-jobs", c.accepting);
                                     }));
        };
        printer_.sent.clear();
        EXPECT_EQ(prepareToPrint(context_), c.expected) << c.state << c.accepting;
        EXPECT_EQ(printer_.sent.size(), c.requests);
    }
}

TEST_F(IppExchange, FolderCapabilityIsNotAnIppRequest) {
    answerWith(nullptr);
    char* buffer = nullptr;
    int32_t length = 0;
    EXPECT_EQ(getFolderCapability(context_, &buffer, &length, "Folder", "en-US"),
              UNILIB_NOT_SUPPORTED);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(printer_.sent.empty());
}

TEST_F(IppExchange, AnswersWithoutTheirMainAttributesNameWhatIsMissing) {
    answerWith(nullptr);
    char* buffer = nullptr;
    int32_t length = 0;
    ASSERT_EQ(getMediaStatus(context_, &buffer, &length), UNILIB_OK);
    deleteBuffer(&buffer);
    EXPECT_STREQ(unilibMissingAttributes(), "media-ready, media-col-ready, printer-input-tray");
    // One main attribute is enough; the others missing are then not noted.
    answerWith([](ipp_t* answer) {
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-ready", nullptr, "roll_a");
    });
    ASSERT_EQ(getMediaStatus(context_, &buffer, &length), UNILIB_OK);
    deleteBuffer(&buffer);
    EXPECT_STREQ(unilibMissingAttributes(), "");
    EXPECT_STREQ(unilibFailureReason(), "");
}

TEST(IppContext, HostFieldWritesOtherAddressesInLowerCaseAndBrackets) {
    // The callbacks are the test's own: nothing leaves the process.
    for (const auto& [ip, host] : {std::pair{"ipp://[FD00::20]/ipp/print", "[fd00::20]:631"},
                                   std::pair{"ipp://192.0.2.7:8631", "192.0.2.7:8631"},
                                   std::pair{"ipp://[::1]:8631", "localhost:8631"}}) {
        SCOPED_TRACE(ip);
        Printer fake;
        fake.respond = [](const Sent&, ipp_t* request) {
            return ipptest::httpAnswer(200, ipptest::answer(IPP_STATUS_OK, requestIdOf(request)));
        };
        printer = &fake;
        UnilibHandle context = nullptr;
        ASSERT_EQ(createContext(ip, "m", "en-US", fakeConnect, fakeDisconnect, fakeSend,
                                fakeReceive, &context),
                  UNILIB_OK);
        EXPECT_EQ(wakePrinter(context), UNILIB_OK);
        ASSERT_EQ(fake.sent.size(), 1u);
        EXPECT_NE(fake.sent[0].head.find("\r\nHost: " + std::string(host) + "\r\n"),
                  std::string::npos)
            << fake.sent[0].head;
        releaseContext(&context);
        printer = nullptr;
    }
}

TEST(IppContext, RefusesAddressesItCannotUse) {
    for (const char* ip : {"ipp://", "ipp://127.0.0.01", "ipp://localhost:99999", "ipp://localhost/a b"}) {
        UnilibHandle context = nullptr;
        EXPECT_EQ(createContext(ip, "m", "en-US", fakeConnect, fakeDisconnect, fakeSend,
                                fakeReceive, &context),
                  UNILIB_INVALID_ARGUMENT)
            << ip;
        EXPECT_EQ(context, nullptr);
    }
}

}  // namespace
