// The row-table allocator of the multi-channel curves: n rows of count doubles in one block.
#pragma once

#include <cstdint>

namespace gamutforge {

// n rows of count doubles, indexed [row][i], the values one contiguous block
// behind the row pointers. Never null: when memory runs out, or the shape
// cannot be held, the process ends through fatalError with
// "Allocation failure in p1lut()". Released with freeP1lut.
double** p1lut(int32_t count, int32_t n);
void freeP1lut(double** p, int32_t count, int32_t n);

}  // namespace gamutforge
