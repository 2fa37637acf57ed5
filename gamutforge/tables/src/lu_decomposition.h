// LU decomposition with partial pivoting, for the spline and Newton-Raphson systems.
#pragma once

namespace gamutforge {

// Dense LU decomposition with implicit row scaling and partial pivoting, in
// place on a row-major n x n matrix. Both the axis-curve collocation solve and
// the Newton step of grid inversion use it; they differ only in the value that
// replaces a zero pivot.

// Decomposes `a`. `scale` (n doubles) receives 1 / largest |entry| of each
// row and `pivots` (n ints) the row interchanges. Returns false, leaving `a`
// partly changed, when a row is entirely zero.
bool luDecompose(double* a, int n, double* scale, int* pivots, double zeroPivot);

// Solves A x = b with the decomposition from luDecompose; `b` becomes x.
void luSolve(const double* a, int n, const int* pivots, double* b);

}  // namespace gamutforge
