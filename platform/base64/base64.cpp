// Base64 encoding and decoding with padding.
#include "base64/base64.h"

std::string encodeBase64(std::string_view bytes, std::size_t lineLength) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    const std::size_t characters = (bytes.size() + 2) / 3 * 4;
    text.reserve(characters + (lineLength > 0 ? characters / lineLength : 0));
    std::size_t column = 0;
    const auto put = [&](char c) {
        text += c;
        if (lineLength > 0 && ++column == lineLength) {
            text += '\n';
            column = 0;
        }
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned c = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const unsigned triple = (a << 16) | (b << 8) | c;
        put(kAlphabet[(triple >> 18) & 63]);
        put(kAlphabet[(triple >> 12) & 63]);
        put(left > 1 ? kAlphabet[(triple >> 6) & 63] : '=');
        put(left > 2 ? kAlphabet[triple & 63] : '=');
    }
    return text;
}
