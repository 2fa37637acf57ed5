// LU decomposition with partial pivoting, for the spline and Newton-Raphson systems.
#include "lu_decomposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gamutforge {

bool luDecompose(double* a, int n, double* scale, int* pivots, double zeroPivot) {
    for (int i = 0; i < n; ++i) {
        double largest = 0.0;
        for (int j = 0; j < n; ++j) {
            largest = std::max(largest, std::fabs(a[i * n + j]));
        }
        if (largest == 0.0) {
            return false;
        }
        scale[i] = 1.0 / largest;
    }
    // Crout's order: column j of U above the diagonal, then the candidates on
    // and below it, of which the largest scaled one becomes the pivot.
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i * n + j];
            for (int k = 0; k < i; ++k) {
                sum -= a[i * n + k] * a[k * n + j];
            }
            a[i * n + j] = sum;
        }
        double best = 0.0;
        int pivotRow = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i * n + j];
            for (int k = 0; k < j; ++k) {
                sum -= a[i * n + k] * a[k * n + j];
            }
            a[i * n + j] = sum;
            const double candidate = scale[i] * std::fabs(sum);
            // A later row wins a tie.
            if (candidate >= best) {
                best = candidate;
                pivotRow = i;
            }
        }
        if (pivotRow != j) {
            for (int k = 0; k < n; ++k) {
                std::swap(a[pivotRow * n + k], a[j * n + k]);
            }
            scale[pivotRow] = scale[j];
        }
        pivots[j] = pivotRow;
        if (a[j * n + j] == 0.0) {
            a[j * n + j] = zeroPivot;
        }
        if (j != n - 1) {
            const double inverse = 1.0 / a[j * n + j];
            for (int i = j + 1; i < n; ++i) {
                a[i * n + j] *= inverse;
            }
        }
    }
    return true;
}

void luSolve(const double* a, int n, const int* pivots, double* b) {
    int firstNonZero = -1;
    for (int i = 0; i < n; ++i) {
        const int p = pivots[i];
        double sum = b[p];
        b[p] = b[i];
        if (firstNonZero >= 0) {
            for (int j = firstNonZero; j < i; ++j) {
                sum -= a[i * n + j] * b[j];
            }
        } else if (sum != 0.0) {
            firstNonZero = i;
        }
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j) {
            sum -= a[i * n + j] * b[j];
        }
        b[i] = sum / a[i * n + i];
    }
}

}  // namespace gamutforge
