// JSON values as text, for the machine-readable summary.
#include "json_text.h"

#include "number_text.h"

#include <cmath>
#include <cstdio>

namespace profilereport::json {

std::string string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out + "\"";
}

std::string number(double value) {
    return std::isfinite(value) ? exact(value) : null();
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

std::string object(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += (i == 0 ? "" : ", ") + string(members[i].first) + ": " + members[i].second;
    }
    return out + "}";
}

std::string array(const std::vector<std::string>& elements) {
    std::string out = "[";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        out += (i == 0 ? "" : ", ") + elements[i];
    }
    return out + "]";
}

std::string numbers(const std::vector<double>& values) {
    std::vector<std::string> elements;
    for (const double v : values) {
        elements.push_back(number(v));
    }
    return array(elements);
}

}  // namespace profilereport::json
