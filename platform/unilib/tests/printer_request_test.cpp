#include "unilib/printer_request.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterRequest, IsAPostWithExactLengthAndEscapedArguments) {
    const unilib::PrinterRequest request{
        "GET-PROFILE", {{"model", "LF \"2500\" <42in> & co\xE9"}, {"mediaKey", "a\tb"}}};
    const auto text = unilib::formatRequest(request, "127.0.0.1", 8290);
    ASSERT_TRUE(text.has_value());
    const std::size_t headEnd = text->find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    const std::string head = text->substr(0, headEnd);
    const std::string body = text->substr(headEnd + 4);
    EXPECT_EQ(head,
              "POST /unilib HTTP/1.1\r\nHost: 127.0.0.1:8290\r\n"
              "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"GET-PROFILE\"\r\n"
              "Content-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close");
    EXPECT_NE(body.find("<SOAP-ENV:Body><GET-PROFILE model=\"LF &quot;2500&quot; &lt;42in&gt; "
                        "&amp; co\xC3\xA9\" mediaKey=\"a&#9;b\"/></SOAP-ENV:Body>"),
              std::string::npos)
        << body;
}

TEST(PrinterRequest, RefusesControlCharactersXmlCannotCarry) {
    const unilib::PrinterRequest request{"GET-PROFILE", {{"model", std::string("a\x01z")}}};
    EXPECT_FALSE(unilib::formatRequest(request, "127.0.0.1", 1).has_value());
}

}  // namespace
