// Reading the rows and child pages stored on database pages, without SQLite.
#include "PageCells.h"

#include <cstring>

namespace dao::detail {

namespace {

constexpr unsigned char kTableLeaf = 0x0D;
constexpr unsigned char kTableInterior = 0x05;
constexpr unsigned char kIndexInterior = 0x02;
constexpr std::size_t kLeafHeader = 8;
constexpr std::size_t kInteriorHeader = 12;
constexpr std::uint64_t kLongestValue = 1000000000;  // SQLite's own limit on a row
constexpr std::uint64_t kMostColumns = 32767;

// The first page also holds the file header before its page header.
std::size_t pageHeaderAt(std::uint32_t number) {
    return number == 1 ? 100 : 0;
}

const unsigned char* bytesOf(const std::string& page) {
    return reinterpret_cast<const unsigned char*>(page.data());
}

// Reads the variable-length integer at `at`, not past `end`.
bool readVarint(const unsigned char* bytes, std::size_t& at, std::size_t end,
                std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) {
            return false;
        }
        const unsigned char byte = bytes[at++];
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return true;
}

// The cells' offsets on a page, each checked to lie inside its usable part.
std::vector<std::size_t> cellOffsets(std::uint32_t number, const std::string& page,
                                     std::size_t headerSize, std::uint32_t usable) {
    const unsigned char* bytes = bytesOf(page);
    const std::size_t header = pageHeaderAt(number);
    const std::size_t count = readBigEndian16(bytes + header + 3);
    const std::size_t pointers = header + headerSize;
    std::vector<std::size_t> offsets;
    if (pointers + 2 * count > usable) {
        return offsets;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = readBigEndian16(bytes + pointers + 2 * i);
        if (offset >= pointers + 2 * count && offset < usable) {
            offsets.push_back(offset);
        }
    }
    return offsets;
}

// A table leaf cell's payload, gathered from the page and its overflow chain.
bool readPayload(const DatabaseImage& image, const std::string& page, std::size_t at,
                 std::uint64_t size, std::string& payload) {
    const std::uint64_t usable = image.usableSize();
    const std::uint64_t most = usable - 35;
    const std::uint64_t least = (usable - 12) * 32 / 255 - 23;
    std::uint64_t local = size;
    if (size > most) {
        const std::uint64_t spill = least + (size - least) % (usable - 4);
        local = spill <= most ? spill : least;
    }
    const std::uint64_t overflowPages = (size - local + usable - 5) / (usable - 4);
    if (size > kLongestValue || at + local + (size > local ? 4 : 0) > usable ||
        overflowPages > image.pageCount()) {
        return false;
    }
    payload.assign(page, at, local);
    if (size == local) {
        return true;
    }
    std::uint32_t next = readBigEndian32(bytesOf(page) + at + local);
    std::string overflow;
    for (std::uint64_t visited = 0; payload.size() < size; ++visited) {
        if (next < 2 || next > image.pageCount() || visited >= overflowPages ||
            !image.read(next, overflow)) {
            return false;
        }
        const std::uint64_t take = std::min<std::uint64_t>(usable - 4, size - payload.size());
        payload.append(overflow, 4, take);
        next = readBigEndian32(bytesOf(overflow));
    }
    return true;
}

std::int64_t signedBigEndian(const unsigned char* bytes, std::size_t width) {
    std::uint64_t value = (bytes[0] & 0x80) != 0 ? ~std::uint64_t{0} : 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | bytes[i];
    }
    return static_cast<std::int64_t>(value);
}

// Decodes a record (header of serial types, then the values) into `values`.
bool decodeRecord(const std::string& payload, std::vector<StoredValue>& values) {
    const auto* bytes = bytesOf(payload);
    const std::size_t end = payload.size();
    std::size_t at = 0;
    std::uint64_t headerSize = 0;
    if (!readVarint(bytes, at, end, headerSize) || headerSize > end || headerSize < at) {
        return false;
    }
    std::size_t data = headerSize;
    while (at < headerSize) {
        std::uint64_t type = 0;
        if (!readVarint(bytes, at, headerSize, type) || values.size() >= kMostColumns) {
            return false;
        }
        static constexpr std::size_t kIntegerWidth[] = {0, 1, 2, 3, 4, 6, 8};
        StoredValue value;
        std::uint64_t width = 0;
        if (type == 0) {
            value.kind = StoredValue::Kind::Null;
        } else if (type <= 6) {
            width = kIntegerWidth[type];
            value.kind = StoredValue::Kind::Integer;
        } else if (type == 7) {
            width = 8;
            value.kind = StoredValue::Kind::Real;
        } else if (type == 8 || type == 9) {
            value.kind = StoredValue::Kind::Integer;
            value.integer = type == 9 ? 1 : 0;
        } else if (type >= 12) {
            width = (type - 12) / 2;
            value.kind = type % 2 == 0 ? StoredValue::Kind::Blob : StoredValue::Kind::Text;
        } else {
            return false;  // types 10 and 11 are reserved
        }
        if (width > end - data) {
            return false;
        }
        if (value.kind == StoredValue::Kind::Integer && width > 0) {
            value.integer = signedBigEndian(bytes + data, width);
        } else if (value.kind == StoredValue::Kind::Real) {
            const auto bits = static_cast<std::uint64_t>(signedBigEndian(bytes + data, 8));
            std::memcpy(&value.real, &bits, sizeof value.real);
        } else if (width > 0) {
            value.bytes.assign(payload, data, width);
        }
        data += width;
        values.push_back(std::move(value));
    }
    return true;
}

}  // namespace

bool isTableLeaf(std::uint32_t number, const std::string& page) {
    return bytesOf(page)[pageHeaderAt(number)] == kTableLeaf;
}

std::vector<StoredRow> tableLeafRows(const DatabaseImage& image, std::uint32_t number,
                                     const std::string& page) {
    std::vector<StoredRow> rows;
    if (!isTableLeaf(number, page)) {
        return rows;
    }
    const unsigned char* bytes = bytesOf(page);
    std::string payload;
    for (std::size_t at : cellOffsets(number, page, kLeafHeader, image.usableSize())) {
        std::uint64_t size = 0;
        std::uint64_t rowid = 0;
        StoredRow row;
        if (!readVarint(bytes, at, image.usableSize(), size) ||
            !readVarint(bytes, at, image.usableSize(), rowid) ||
            !readPayload(image, page, at, size, payload) || !decodeRecord(payload, row.values)) {
            continue;
        }
        row.rowid = static_cast<std::int64_t>(rowid);
        rows.push_back(std::move(row));
    }
    return rows;
}

void collectTree(const DatabaseImage& image, std::uint32_t root, PageSet& pages) {
    std::vector<std::uint32_t> pending{root};
    std::string page;
    while (!pending.empty()) {
        const std::uint32_t number = pending.back();
        pending.pop_back();
        if (number == 0 || number > image.pageCount() || !pages.insert(number).second ||
            !image.read(number, page)) {
            continue;
        }
        const unsigned char* bytes = bytesOf(page);
        const std::size_t header = pageHeaderAt(number);
        if (bytes[header] != kTableInterior && bytes[header] != kIndexInterior) {
            continue;
        }
        pending.push_back(readBigEndian32(bytes + header + 8));
        for (std::size_t at : cellOffsets(number, page, kInteriorHeader, image.usableSize())) {
            if (at + 4 <= image.usableSize()) {
                pending.push_back(readBigEndian32(bytes + at));
            }
        }
    }
}

void collectFreePages(const DatabaseImage& image, PageSet& pages) {
    std::string trunk;
    std::uint32_t number = image.firstFreelistTrunk();
    while (number != 0 && number <= image.pageCount() && pages.insert(number).second &&
           image.read(number, trunk)) {
        const unsigned char* bytes = bytesOf(trunk);
        const std::uint32_t leaves = readBigEndian32(bytes + 4);
        for (std::uint32_t i = 0; i < leaves && 8 + 4 * (std::size_t{i} + 1) <= image.usableSize();
             ++i) {
            const std::uint32_t leaf = readBigEndian32(bytes + 8 + 4 * i);
            if (leaf != 0 && leaf <= image.pageCount()) {
                pages.insert(leaf);
            }
        }
        number = readBigEndian32(bytes);
    }
}

}  // namespace dao::detail
