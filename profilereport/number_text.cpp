// Numbers as the page shows them.
#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace profilereport {

std::string fixed(double value, int decimals) {
    char text[64];
    // -0.00 reads as a fault; show it as 0.00.
    const double scale = std::pow(10.0, decimals);
    if (std::round(value * scale) == 0.0) {
        value = 0.0;
    }
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string grouped(double value) {
    const std::string digits = fixed(std::abs(value), 0);
    std::string out = value < 0 && digits != "0" ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += "\u2009";
        }
        out += digits[i];
    }
    return out;
}

std::string exact(double value) {
    // The shortest text that reads back as the same double.
    char text[40];
    for (int digits = 9; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

}  // namespace profilereport
