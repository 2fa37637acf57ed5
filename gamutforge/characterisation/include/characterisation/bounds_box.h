// BoundsBox: an axis-aligned rectangle with a cell grid over it.
#pragma once

namespace gamutforge {

// An axis-aligned rectangle with a cell grid laid over it.
struct BoundsBox {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double width = 0.0;   // x1 - x0
    double height = 0.0;  // y1 - y0
    double cellsX = 1.0;
    double cellsY = 1.0;

    void setCorners(double ax, double ay, double bx, double by) {
        x0 = ax;
        y0 = ay;
        x1 = bx;
        y1 = by;
        width = x1 - x0;
        height = y1 - y0;
    }
    void setCellCounts(double nx, double ny) {
        cellsX = nx;
        cellsY = ny;
    }
    // Back to the state of a new box.
    void release() { *this = BoundsBox(); }
};

}  // namespace gamutforge
