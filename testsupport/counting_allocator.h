// A global operator new that counts: the peak heap use of a test program.
#pragma once

#include <cstddef>

// Linking this replaces the global operator new and delete of a test program
// with versions that count the bytes held, so a test can show how much memory
// a piece of work needs.

// Bytes held now through operator new.
std::size_t heldBytes();

// The most bytes held at once while `work` runs, above what was held before.
template <typename Work>
std::size_t peakBytesDuring(Work work);

void resetPeakBytes(std::size_t to);
std::size_t peakBytes();

template <typename Work>
std::size_t peakBytesDuring(Work work) {
    const std::size_t before = heldBytes();
    resetPeakBytes(before);
    work();
    return peakBytes() - before;
}
