// LineStore: a text cut into lines or words, with lookup by key prefix or keyword.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gamutforge {

enum class SplitMode {
    Lines,  // cut at carriage return and line feed
    Words,  // cut at backspace, tab, LF, VT, CR, 28..31 and space (not form feed)
};

// A text cut into non-empty items, in source order, with lookup by key.
// In both modes '|' also separates: it is the store's internal cut mark.
class LineStore {
  public:
    // `text` ends at its first NUL byte; nullptr is an empty text.
    LineStore(const char* text, SplitMode mode);
    // Takes exactly `length` bytes, stopping early at a NUL byte.
    LineStore(const char* text, std::size_t length, SplitMode mode);

    int32_t count() const { return static_cast<int32_t>(starts_.size()); }
    // Length of the longest item plus one; 0 while the store is empty.
    int32_t longestItem() const { return longestItem_; }
    bool built() const { return !starts_.empty(); }

    // The item as a NUL-terminated text, or nullptr when `i` is out of range.
    const char* item(int32_t i) const;
    int32_t itemLength(int32_t i) const;

    // Index of the first item that starts with `key` (byte-exact), or -1.
    int32_t findKeyPrefix(const char* key) const;
    // Index of the first item equal to `key` or starting with `key` plus a
    // white-space byte (space, tab, LF, VT, FF, CR), or -1.
    int32_t findKeyword(const char* key) const;

    // A new copy of item `i`, or nullptr when `i` is out of range.
    std::unique_ptr<char[]> itemCopy(int32_t i) const;
    // Copies item `i` (with its NUL) into `buffer` of at least longestItem()
    // bytes; does nothing when `i` is out of range.
    void copyItem(int32_t i, char* buffer) const;

  private:
    void split(const char* text, std::size_t length, SplitMode mode);

    // Items live back to back, each closed by its NUL, instead of one
    // longestItem()-sized buffer per item: one long line among many short ones
    // must not multiply the memory a text needs.
    std::vector<char> storage_;
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> lengths_;
    int32_t longestItem_ = 0;
};

// Removes every occurrence of `c` from the NUL-terminated `text`, closing up.
void removeCharacter(char* text, char c);
// Lower-cases the NUL-terminated `text` in place (ASCII letters only).
void toLowerText(char* text);

}  // namespace gamutforge
