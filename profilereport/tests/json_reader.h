#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// A JSON document read back the way any consumer would, written here for the
// tests so that nothing of the program's own writer is used to check it.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // The member `key` of an object; a null value when there is none.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](std::size_t index) const;
    bool isNull() const { return kind == Kind::Null; }
};

// False with `error` set (position and reason) when `text` is no JSON.
bool parseJson(const std::string& text, JsonValue& value, std::string& error);
