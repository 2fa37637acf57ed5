// Any text cut into lines or words, then looked up by keys taken from the
// same bytes, must stay within the store's items.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/line_store.h"

using namespace gamutforge;

namespace {

void exercise(const LineStore& store, const std::string& key) {
    const int32_t longest = store.longestItem();
    std::vector<char> buffer(static_cast<std::size_t>(longest > 0 ? longest : 1));
    for (int32_t i = -1; i <= store.count(); ++i) {
        const char* item = store.item(i);
        const std::unique_ptr<char[]> copy = store.itemCopy(i);
        if (item == nullptr) {
            if (copy != nullptr) {
                __builtin_trap();
            }
            continue;
        }
        const std::size_t length = std::strlen(item);
        if (length == 0 || static_cast<int32_t>(length) != store.itemLength(i) ||
            static_cast<int32_t>(length) >= longest || copy == nullptr ||
            std::strcmp(copy.get(), item) != 0) {
            __builtin_trap();
        }
        store.copyItem(i, buffer.data());
        if (std::strcmp(buffer.data(), item) != 0) {
            __builtin_trap();
        }
    }
    const int32_t prefix = store.findKeyPrefix(key.c_str());
    const int32_t keyword = store.findKeyword(key.c_str());
    if (prefix >= store.count() || keyword >= store.count() ||
        (prefix >= 0 && std::strncmp(store.item(prefix), key.c_str(), key.size()) != 0) ||
        (keyword >= 0 && std::strncmp(store.item(keyword), key.c_str(), key.size()) != 0)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says how many of the following bytes form the key.
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 16, size - 1);
    std::string key(reinterpret_cast<const char*>(data) + 1, keyLength);
    key.resize(std::strlen(key.c_str()));
    const char* text = reinterpret_cast<const char*>(data) + 1 + keyLength;
    const std::size_t length = size - 1 - keyLength;

    exercise(LineStore(text, length, SplitMode::Lines), key);
    exercise(LineStore(text, length, SplitMode::Words), key);
    // The NUL-terminated form must agree with the counted one.
    const std::string terminated(text, length);
    exercise(LineStore(terminated.c_str(), SplitMode::Lines), key);
    LineStore(nullptr, SplitMode::Words);
    return 0;
}
