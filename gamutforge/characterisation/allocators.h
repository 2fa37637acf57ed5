#pragma once

#include <cstdint>

// Array allocators in the classic numerical style. None of them returns null:
// when memory runs out the process ends through fatalError with the
// allocator's own message. Each has a matching release operation that must be
// given the same shape arguments.

// int vector indexable lo ... hi.
int32_t* ivector(int32_t lo, int32_t hi);
void freeIvector(int32_t* v, int32_t lo, int32_t hi);

// double vector indexable lo ... hi.
double* dvector(int32_t lo, int32_t hi);
void freeDvector(double* v, int32_t lo, int32_t hi);

// double matrix indexable [rlo ... rhi][clo ... chi]; the values are one
// contiguous block.
double** dmatrix(int32_t rlo, int32_t rhi, int32_t clo, int32_t chi);
void freeDmatrix(double** m, int32_t rlo, int32_t rhi, int32_t clo, int32_t chi);

// n rows of count doubles: [n][count].
double** p1lut(int32_t count, int32_t n);
void freeP1lut(double** p, int32_t count, int32_t n);

// [nch][ny] rows of nx doubles.
double*** p2lut(int32_t nx, int32_t ny, int32_t nch);
void freeP2lut(double*** p, int32_t nx, int32_t ny, int32_t nch);

// [nch][nz][ny] rows of nx doubles.
double**** p3lut(int32_t nx, int32_t ny, int32_t nz, int32_t nch);
void freeP3lut(double**** p, int32_t nx, int32_t ny, int32_t nz, int32_t nch);

// [c][b] rows of a signed 32-bit integers.
int32_t*** int3lut(int32_t a, int32_t b, int32_t c);
void freeInt3lut(int32_t*** p, int32_t a, int32_t b, int32_t c);
