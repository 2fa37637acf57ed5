// LineStore: a text cut into lines or words, with lookup by key prefix or keyword.
#include "base/line_store.h"

#include <cstring>

namespace gamutforge {

namespace {

bool isSeparator(unsigned char c, SplitMode mode) {
    if (c == '|') {
        return true;
    }
    if (mode == SplitMode::Lines) {
        return c == '\r' || c == '\n';
    }
    return c == 8 || c == 9 || c == 10 || c == 11 || c == 13 || (c >= 28 && c <= 32);
}

bool isKeywordEnd(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

LineStore::LineStore(const char* text, SplitMode mode) {
    if (text != nullptr) {
        split(text, std::strlen(text), mode);
    }
}

LineStore::LineStore(const char* text, std::size_t length, SplitMode mode) {
    if (text != nullptr) {
        const void* nul = std::memchr(text, '\0', length);
        if (nul != nullptr) {
            length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        }
        split(text, length, mode);
    }
}

void LineStore::split(const char* text, std::size_t length, SplitMode mode) {
    storage_.reserve(length + 1);
    std::size_t i = 0;
    while (i < length) {
        while (i < length && isSeparator(static_cast<unsigned char>(text[i]), mode)) {
            ++i;
        }
        const std::size_t begin = i;
        while (i < length && !isSeparator(static_cast<unsigned char>(text[i]), mode)) {
            ++i;
        }
        if (i == begin) {
            continue;
        }
        const std::size_t itemLength = i - begin;
        starts_.push_back(static_cast<uint32_t>(storage_.size()));
        lengths_.push_back(static_cast<uint32_t>(itemLength));
        storage_.insert(storage_.end(), text + begin, text + i);
        storage_.push_back('\0');
        if (static_cast<int64_t>(itemLength) + 1 > longestItem_) {
            longestItem_ = static_cast<int32_t>(itemLength + 1);
        }
    }
}

const char* LineStore::item(int32_t i) const {
    if (i < 0 || i >= count()) {
        return nullptr;
    }
    return storage_.data() + starts_[static_cast<std::size_t>(i)];
}

int32_t LineStore::itemLength(int32_t i) const {
    if (i < 0 || i >= count()) {
        return 0;
    }
    return static_cast<int32_t>(lengths_[static_cast<std::size_t>(i)]);
}

int32_t LineStore::findKeyPrefix(const char* key) const {
    const std::size_t keyLength = std::strlen(key);
    if (static_cast<int64_t>(keyLength) >= longestItem_) {
        return -1;
    }
    for (int32_t i = 0; i < count(); ++i) {
        if (lengths_[static_cast<std::size_t>(i)] >= keyLength &&
            std::memcmp(item(i), key, keyLength) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t LineStore::findKeyword(const char* key) const {
    const std::size_t keyLength = std::strlen(key);
    if (static_cast<int64_t>(keyLength) >= longestItem_) {
        return -1;
    }
    for (int32_t i = 0; i < count(); ++i) {
        const std::size_t length = lengths_[static_cast<std::size_t>(i)];
        if (length < keyLength || std::memcmp(item(i), key, keyLength) != 0) {
            continue;
        }
        if (length == keyLength || isKeywordEnd(static_cast<unsigned char>(item(i)[keyLength]))) {
            return i;
        }
    }
    return -1;
}

std::unique_ptr<char[]> LineStore::itemCopy(int32_t i) const {
    const char* source = item(i);
    if (source == nullptr) {
        return nullptr;
    }
    const std::size_t size = lengths_[static_cast<std::size_t>(i)] + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), source, size);
    return copy;
}

void LineStore::copyItem(int32_t i, char* buffer) const {
    const char* source = item(i);
    if (source == nullptr || buffer == nullptr) {
        return;
    }
    std::memcpy(buffer, source, lengths_[static_cast<std::size_t>(i)] + 1);
}

void removeCharacter(char* text, char c) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != c) {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void toLowerText(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'A' && *text <= 'Z') {
            *text = static_cast<char>(*text - 'A' + 'a');
        }
    }
}

}  // namespace gamutforge
