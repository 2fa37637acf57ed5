// The character references XML text and attribute values need.
#pragma once

namespace unilib {

// The character reference that stands for c in XML text and attribute values
// (markup characters, quote, and the white space an attribute value would
// otherwise fold), or null when c stands for itself.
inline const char* xmlEscape(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
        default:
            return nullptr;
    }
}

}  // namespace unilib
