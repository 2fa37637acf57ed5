// Making texts from profiles and charts valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace profilereport {

// Texts from profiles and charts arrive as wide strings or as bytes in an
// unknown encoding; the page is UTF-8 and must stay well-formed.

// A wide string (as lcms2 returns multi-localised texts) as UTF-8; code
// points that are not characters become U+FFFD.
std::string utf8FromWide(std::wstring_view text);

// Bytes as UTF-8: valid UTF-8 sequences are kept, every other byte is taken
// as Latin-1 (old chart files), and control characters other than tab, line
// feed and carriage return become U+FFFD, since XML forbids them.
std::string cleanUtf8(std::string_view bytes);

}  // namespace profilereport
