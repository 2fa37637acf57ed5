// GamutSurfaceIndex: the gamut surface laid out for nearest-point searches.
#pragma once

#include <cstdint>
#include <vector>

namespace gamutforge {

// The gamut surface laid out for nearest-point searches: points grouped by
// lightness row (the order the searches visit them), each row and each block
// of neighbouring hues in it with the box that bounds its L*, a* and b*.
// Boxes already farther than the best point so far are skipped; because a
// skipped box cannot hold a point at the best distance or closer, the answer
// (ties included) is the one a plain scan in row order gives.
class GamutSurfaceIndex {
  public:
    struct Target {
        double lightness;
        double a;
        double b;
    };
    // The extra terms of the hue-weighted distance that depend only on the target.
    struct HueTerms {
        double chroma;
        double hueX;       // 100 cos(target hue angle)
        double hueY;       // 100 sin(target hue angle)
        double factor;     // 0.7 x hue weight at the target's hue
        double chordUnit;  // normalises the distance between hue points
    };

    // Reserves storage for `rows` lightness rows of `columns` hues.
    void reserve(int32_t rows, int32_t columns);
    // Point (row, column): L*, a*, b*, chroma and the point's hue point.
    void setPoint(int32_t row, int32_t column, const double lab[3], double chroma, double hueX,
                  double hueY);
    // Recomputes the row boxes after the points changed.
    void finish();

    int32_t rows() const { return rows_; }
    int32_t columns() const { return columns_; }

    // Index row * columns + column of the point with the smallest
    // sqrt(da^2 + (w dL)^2 + db^2); the first in row order wins on ties and a
    // point must be closer than 1e9. 0 when no point qualifies.
    int32_t nearest(const Target& target, double lightnessWeight) const;
    int32_t nearestPlain(const Target& target, double lightnessWeight) const;
    // The same with hue errors weighted by `terms`.
    int32_t weightedNearest(const Target& target, double lightnessWeight,
                            const HueTerms& terms) const;
    int32_t weightedNearestPlain(const Target& target, double lightnessWeight,
                                 const HueTerms& terms) const;

  private:
    enum Field { kL, kA, kB, kChroma, kHueX, kHueY, kFields };
    struct Box {
        double lo[3];
        double hi[3];
    };

    const double* row(int32_t r, Field f) const {
        return values_.data() + (static_cast<std::size_t>(r) * kFields + f) * columns_;
    }
    // Squared distance from the target to the box (L* weighted).
    static double boxGap(const Box& box, const Target& target, double lightnessWeight);
    // True only when every point inside the box is strictly farther than best.
    static bool fartherThan(const Box& box, const Target& target, double lightnessWeight,
                            double best);
    template <typename Distance>
    int32_t prunedSearch(const Target& target, double lightnessWeight, Distance distance) const;
    template <typename Distance>
    int32_t plainSearch(Distance distance) const;

    int32_t rows_ = 0;
    int32_t columns_ = 0;
    // [row][field][column]
    std::vector<double> values_;
    int32_t blocks_ = 0;  // hue blocks per row
    std::vector<Box> rowBoxes_;
    std::vector<Box> blockBoxes_;  // [row][block]
};

}  // namespace gamutforge
