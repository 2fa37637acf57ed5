#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "base64/base64.h"
#include "html_text.h"
#include "json_text.h"
#include "number_text.h"
#include "text_utf8.h"

using namespace profilereport;

TEST(HtmlText, MarkupFromOutsideBecomesText) {
    EXPECT_EQ(escapeHtml("<script>alert('x')</script> & \"y\""),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;y&quot;");
    EXPECT_EQ(escapeHtml("FOGRA39L \u00b0 ok"), "FOGRA39L \u00b0 ok");
}

TEST(TextUtf8, BytesOfAnyEncodingBecomeWellFormedText) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 kept
        {"caf\xe9", "caf\xc3\xa9"},      // Latin-1 taken as such
        {"a\x01"
         "b",
         "a\xef\xbf\xbd"
         "b"},  // control character replaced
        {std::string("a\0b", 3),
         "a\xef\xbf\xbd"
         "b"},                             // NUL too
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},  // overlong form is no UTF-8
        {"tab\tline\n", "tab\tline\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanUtf8(c.bytes), c.text) << c.bytes;
    }
    EXPECT_EQ(utf8FromWide(L"\u0394E \U0001F600"),
              "\xce\x94"
              "E \xf0\x9f\x98\x80");
    EXPECT_EQ(utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
}

TEST(Base64, KnownVectors) {
    EXPECT_EQ(encodeBase64(""), "");
    EXPECT_EQ(encodeBase64("f"), "Zg==");
    EXPECT_EQ(encodeBase64("fo"), "Zm8=");
    EXPECT_EQ(encodeBase64("foo"), "Zm9v");
    EXPECT_EQ(encodeBase64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(encodeBase64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(NumberText, Formats) {
    EXPECT_EQ(fixed(1.005, 1), "1.0");
    EXPECT_EQ(fixed(-0.001, 2), "0.00");
    EXPECT_EQ(fixed(-2.5, 1), "-2.5");
    EXPECT_EQ(grouped(459762.4), "459\u2009762");
    EXPECT_EQ(grouped(999), "999");
    EXPECT_EQ(grouped(1234567), "1\u2009234\u2009567");
}

TEST(JsonText, StringsEscapedAndNumbersReadBackTheSame) {
    EXPECT_EQ(json::string("a\"b\\c\n\u0394\x01"), "\"a\\\"b\\\\c\\n\u0394\\u0001\"");
    for (const double v : {0.1, 1.0 / 3.0, 451739.0721977194, -2.0, 1e-300}) {
        EXPECT_EQ(std::strtod(json::number(v).c_str(), nullptr), v);
    }
    EXPECT_EQ(json::number(0.5), "0.5");
    EXPECT_EQ(json::number(std::nan("")), "null");
    EXPECT_EQ(json::object({{"a", json::numbers({1, 2})}, {"b", json::boolean(true)}}),
              "{\"a\": [1, 2], \"b\": true}");
}
