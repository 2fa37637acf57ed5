// LightnessNodeIndex: a table's nodes in buckets by lightness, for nearest-node searches.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/grid3d.h"

namespace gamutforge {

// The nodes of a three-channel Grid3D sorted into buckets by their channel-0
// value, for nearest-node searches whose targets sweep along that channel
// (the grey axis searches one lightness after another). A search visits the
// buckets outward from the target and stops once the channel-0 gap alone puts
// every remaining node strictly farther than the best so far, so it answers
// exactly what findNearestNode answers, ties and all, at a fraction of the
// cost of scanning every node.
class LightnessNodeIndex {
  public:
    // Indexes the grid's current values; false (index empty) for grids that
    // do not have exactly three channels.
    bool build(const Grid3D& grid);
    // The node findNearestNode(grid, target, out) would choose, for the grid
    // last given to build and not changed since.
    void nearest(const Grid3D& grid, const double target[3], double out[3]) const;

  private:
    struct Entry {
        double value[3];
        int64_t key;  // the plain scan's visiting order: x outermost, z innermost
        int32_t node[3];
    };
    struct Bucket {
        int32_t begin = 0;
        int32_t end = 0;
        double low = 0.0;  // smallest and largest channel-0 value inside
        double high = 0.0;
    };

    std::vector<Entry> entries_;
    std::vector<Bucket> buckets_;
    std::vector<int32_t> bucketOf_;
    double origin_ = 0.0;
    double inverseWidth_ = 0.0;
};

}  // namespace gamutforge
