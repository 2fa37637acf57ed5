// Reading the rows and child pages stored on database pages, without SQLite.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "DatabaseImage.h"

namespace dao::detail {

// One value of a row as the file stores it. Text keeps the database's own
// encoding.
struct StoredValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // Text and Blob
};

struct StoredRow {
    std::int64_t rowid = 0;
    std::vector<StoredValue> values;
};

using PageSet = std::unordered_set<std::uint32_t>;

// Whether page `number` (with the bytes `page`) is a leaf of a table with rowids.
bool isTableLeaf(std::uint32_t number, const std::string& page);

// The rows on the table leaf page `number`, their overflow pages followed.
// A cell that does not decode is left out.
std::vector<StoredRow> tableLeafRows(const DatabaseImage& image, std::uint32_t number,
                                     const std::string& page);

// Adds every page of the tree whose root is `root` (overflow pages aside) to
// `pages`, as far as its interior pages can be read.
void collectTree(const DatabaseImage& image, std::uint32_t root, PageSet& pages);

// Adds the pages on the free list, as far as it can be read.
void collectFreePages(const DatabaseImage& image, PageSet& pages);

}  // namespace dao::detail
