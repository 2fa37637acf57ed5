#include "json_reader.h"

#include <cstdlib>

namespace {

const JsonValue kNull;

class Parser {
  public:
    explicit Parser(const std::string& text) : s_(text) {}

    bool document(JsonValue& v, std::string& error) {
        const bool ok = value(v) && (space(), at_ == s_.size());
        if (!ok) {
            error =
                "at byte " + std::to_string(at_) + ": " + (why_.empty() ? "trailing text" : why_);
        }
        return ok;
    }

  private:
    void space() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\t' || s_[at_] == '\r')) {
            ++at_;
        }
    }
    bool fail(const char* why) {
        why_ = why;
        return false;
    }
    bool literal(const char* word) {
        const std::string w(word);
        if (s_.compare(at_, w.size(), w) != 0) {
            return fail("unknown literal");
        }
        at_ += w.size();
        return true;
    }
    bool string(std::string& out) {
        if (s_[at_] != '"') {
            return fail("expected a string");
        }
        ++at_;
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            if (static_cast<unsigned char>(c) < 0x20) {
                return fail("control character in a string");
            }
            if (c == '\\') {
                if (at_ >= s_.size()) {
                    return fail("cut escape");
                }
                c = s_[at_++];
                switch (c) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'u': {
                        if (at_ + 4 > s_.size()) {
                            return fail("cut \\u escape");
                        }
                        const unsigned code = std::strtoul(s_.substr(at_, 4).c_str(), nullptr, 16);
                        at_ += 4;
                        if (code < 0x80) {
                            out += static_cast<char>(code);
                        } else if (code < 0x800) {
                            out += static_cast<char>(0xC0 | (code >> 6));
                            out += static_cast<char>(0x80 | (code & 0x3F));
                        } else {
                            out += static_cast<char>(0xE0 | (code >> 12));
                            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                            out += static_cast<char>(0x80 | (code & 0x3F));
                        }
                        break;
                    }
                    default:
                        out += c;
                }
            } else {
                out += c;
            }
        }
        if (at_ >= s_.size()) {
            return fail("unterminated string");
        }
        ++at_;
        return true;
    }
    bool value(JsonValue& v) {
        space();
        if (at_ >= s_.size()) {
            return fail("unexpected end");
        }
        const char c = s_[at_];
        if (c == '{') {
            v.kind = JsonValue::Kind::Object;
            ++at_;
            space();
            if (s_[at_] == '}') {
                ++at_;
                return true;
            }
            for (;;) {
                space();
                std::string key;
                if (!string(key)) {
                    return false;
                }
                space();
                if (s_[at_++] != ':') {
                    return fail("expected ':'");
                }
                if (!value(v.members[key])) {
                    return false;
                }
                space();
                if (s_[at_] == ',') {
                    ++at_;
                    continue;
                }
                if (s_[at_++] != '}') {
                    return fail("expected ',' or '}'");
                }
                return true;
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::Array;
            ++at_;
            space();
            if (s_[at_] == ']') {
                ++at_;
                return true;
            }
            for (;;) {
                v.items.emplace_back();
                if (!value(v.items.back())) {
                    return false;
                }
                space();
                if (s_[at_] == ',') {
                    ++at_;
                    continue;
                }
                if (s_[at_++] != ']') {
                    return fail("expected ',' or ']'");
                }
                return true;
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return string(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            return literal("null");
        }
        char* end = nullptr;
        v.kind = JsonValue::Kind::Number;
        v.number = std::strtod(s_.c_str() + at_, &end);
        if (end == s_.c_str() + at_) {
            return fail("expected a value");
        }
        at_ = static_cast<std::size_t>(end - s_.c_str());
        return true;
    }

    const std::string& s_;
    std::size_t at_ = 0;
    std::string why_;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
    const auto found = members.find(key);
    return found == members.end() ? kNull : found->second;
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
    return index < items.size() ? items[index] : kNull;
}

bool parseJson(const std::string& text, JsonValue& value, std::string& error) {
    value = JsonValue{};
    return Parser(text).document(value, error);
}
