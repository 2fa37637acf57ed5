// Escaping text for the page's HTML.
#pragma once

#include <string>
#include <string_view>

namespace profilereport {

// Text from a profile or a chart placed in the page: the five characters that
// HTML and XML give meaning to become references, so a hostile description
// cannot open an element, an attribute or a script. The input must already be
// clean UTF-8 (cleanUtf8).
std::string escapeHtml(std::string_view text);

}  // namespace profilereport
