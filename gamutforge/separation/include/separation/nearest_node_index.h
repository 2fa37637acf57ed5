// NearestNodeIndex: a table's nodes in a k-d tree, for exact nearest-node searches.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/grid3d.h"

namespace gamutforge {

// The nodes of a three-channel Grid3D arranged as a k-d tree over their
// values, so that the nearest-node searches of the inversion touch a few
// dozen nodes instead of the whole lattice.
//
// Every answer equals findNearestNode's over the same nodes, ties included:
// distances are computed with the same operations in the same order, equal
// distances go to the node first in (x, y, z) order, and a subtree is skipped
// only when its box lies strictly farther than the best node so far (the box
// bound is computed with operations that cannot exceed any node's distance).
//
// The index keeps a pointer to the grid, which must outlive it unchanged.
// Grids it cannot serve exactly (not three channels, values that are not
// finite) and targets or weights that are not finite are answered by the
// plain scan.
class NearestNodeIndex {
  public:
    // Indexes every stride-th node on each axis (0, stride, 2 stride, ...).
    // Must precede any search.
    void build(const Grid3D& grid, int32_t stride);

    // findNearestNode(grid, target, out, stride) of the indexed grid.
    void find(const double target[3], double out[3]) const;
    // findNearestNode(grid, target, out, weights); the index must hold every
    // node (stride 1), otherwise the plain scan answers.
    void findWeighted(const double target[3], const double weights[3], double out[3]) const;

    bool usesTree() const { return grid_ != nullptr && !points_.empty(); }

  private:
    struct Point {
        double value[3];
        int64_t key;  // position in the plain search's visiting order
        int32_t node[3];
    };
    struct TreeNode {
        double lo[3];
        double hi[3];
        int32_t begin;  // points [begin, end) for a leaf
        int32_t end;
        int32_t left;  // children, -1 for a leaf
        int32_t right;
        int32_t axis;
        double split;
    };

    int32_t buildNode(int32_t begin, int32_t end);
    template <bool Weighted>
    void search(const double target[3], const double* weights, double out[3]) const;

    const Grid3D* grid_ = nullptr;
    int32_t stride_ = 1;
    std::vector<Point> points_;
    std::vector<TreeNode> tree_;
    // Traversal stack for search(); a search never needs more than this.
    static constexpr int kMaxDepth = 64;
};

}  // namespace gamutforge
