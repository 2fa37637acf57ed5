// JSON values as text, for the machine-readable summary.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace profilereport::json {

// A string (clean UTF-8 expected) with the characters JSON requires escaped.
std::string string(std::string_view text);
// A number in the shortest form that reads back the same double; null when
// it is not finite.
std::string number(double value);
std::string boolean(bool value);
inline std::string null() {
    return "null";
}
// Members and elements are JSON text already.
std::string object(const std::vector<std::pair<std::string, std::string>>& members);
std::string array(const std::vector<std::string>& elements);
std::string numbers(const std::vector<double>& values);

}  // namespace profilereport::json
