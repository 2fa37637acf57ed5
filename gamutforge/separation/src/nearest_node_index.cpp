// NearestNodeIndex: a table's nodes in a k-d tree, for exact nearest-node searches.
#include "separation/nearest_node_index.h"

#include <algorithm>
#include <cmath>

#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

// The plain search only accepts nodes closer than this.
constexpr double kNoNodeDistance = 100000000.0;
constexpr int32_t kLeafSize = 8;

bool finite3(const double* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

}  // namespace

void NearestNodeIndex::build(const Grid3D& grid, int32_t stride) {
    grid_ = &grid;
    stride_ = std::max(stride, 1);
    points_.clear();
    tree_.clear();
    if (grid.failed() || grid.channels() != 3) {
        return;
    }
    const int32_t nx = grid.nx();
    const int32_t ny = grid.ny();
    const int32_t nz = grid.nz();
    for (int32_t z = 0; z < nz; z += stride_) {
        for (int32_t y = 0; y < ny; y += stride_) {
            for (int32_t x = 0; x < nx; x += stride_) {
                Point p;
                for (int32_t c = 0; c < 3; ++c) {
                    p.value[c] = grid.get(x, y, z, c);
                }
                if (!finite3(p.value)) {
                    // NaN compares unlike any bound: leave such grids to the scan.
                    points_.clear();
                    return;
                }
                p.key = (static_cast<int64_t>(x) * ny + y) * nz + z;
                p.node[0] = x;
                p.node[1] = y;
                p.node[2] = z;
                points_.push_back(p);
            }
        }
    }
    tree_.reserve(2 * points_.size() / kLeafSize + 2);
    buildNode(0, static_cast<int32_t>(points_.size()));
}

int32_t NearestNodeIndex::buildNode(int32_t begin, int32_t end) {
    TreeNode node;
    for (int32_t c = 0; c < 3; ++c) {
        node.lo[c] = points_[begin].value[c];
        node.hi[c] = points_[begin].value[c];
    }
    for (int32_t i = begin + 1; i < end; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            node.lo[c] = std::min(node.lo[c], points_[i].value[c]);
            node.hi[c] = std::max(node.hi[c], points_[i].value[c]);
        }
    }
    node.begin = begin;
    node.end = end;
    node.left = -1;
    node.right = -1;
    node.axis = 0;
    node.split = 0.0;
    const int32_t self = static_cast<int32_t>(tree_.size());
    tree_.push_back(node);
    if (end - begin <= kLeafSize) {
        return self;
    }
    int32_t axis = 0;
    for (int32_t c = 1; c < 3; ++c) {
        if (node.hi[c] - node.lo[c] > node.hi[axis] - node.lo[axis]) {
            axis = c;
        }
    }
    if (node.hi[axis] == node.lo[axis]) {
        // All points share one value: splitting cannot tighten any box.
        return self;
    }
    const int32_t middle = begin + (end - begin) / 2;
    std::nth_element(
        points_.begin() + begin, points_.begin() + middle, points_.begin() + end,
        [axis](const Point& p, const Point& q) { return p.value[axis] < q.value[axis]; });
    const double split = points_[middle].value[axis];
    const int32_t left = buildNode(begin, middle);
    const int32_t right = buildNode(middle, end);
    tree_[self].left = left;
    tree_[self].right = right;
    tree_[self].axis = axis;
    tree_[self].split = split;
    return self;
}

template <bool Weighted>
void NearestNodeIndex::search(const double target[3], const double* weights, double out[3]) const {
    double scale[3] = {1.0, 1.0, 1.0};
    if constexpr (Weighted) {
        for (int32_t c = 0; c < 3; ++c) {
            scale[c] = std::fabs(weights[c]);
        }
    }
    // A node's distance is at least the box bound: each gap is no larger than
    // the node's own difference and rounding is monotone in every operation.
    const auto boxBound = [&](const TreeNode& box) {
        double squared = 0.0;
        for (int32_t c = 0; c < 3; ++c) {
            double gap = 0.0;
            if (target[c] < box.lo[c]) {
                gap = box.lo[c] - target[c];
            } else if (target[c] > box.hi[c]) {
                gap = target[c] - box.hi[c];
            }
            if constexpr (Weighted) {
                gap *= scale[c];
            }
            squared += gap * gap;
        }
        return std::sqrt(squared);
    };

    double best = kNoNodeDistance;
    int64_t bestKey = 0;
    bool found = false;
    const int32_t* bestNode = nullptr;

    struct Pending {
        int32_t node;
        double bound;
    };
    Pending stack[2 * kMaxDepth];
    int32_t top = 0;
    stack[top++] = {0, boxBound(tree_[0])};
    while (top > 0) {
        const Pending pending = stack[--top];
        if (pending.bound > best) {
            continue;
        }
        const TreeNode& node = tree_[pending.node];
        if (node.left < 0) {
            for (int32_t i = node.begin; i < node.end; ++i) {
                const Point& p = points_[i];
                double squared = 0.0;
                for (int32_t c = 0; c < 3; ++c) {
                    double d = target[c] - p.value[c];
                    if constexpr (Weighted) {
                        d *= weights[c];
                    }
                    squared += d * d;
                }
                const double distance = std::sqrt(squared);
                if (distance < best || (distance == best && found && p.key < bestKey)) {
                    best = distance;
                    bestKey = p.key;
                    bestNode = p.node;
                    found = true;
                }
            }
            continue;
        }
        const double leftBound = boxBound(tree_[node.left]);
        const double rightBound = boxBound(tree_[node.right]);
        // The nearer child goes on top so that it is searched first.
        if (leftBound <= rightBound) {
            stack[top++] = {node.right, rightBound};
            stack[top++] = {node.left, leftBound};
        } else {
            stack[top++] = {node.left, leftBound};
            stack[top++] = {node.right, rightBound};
        }
    }
    for (int32_t a = 0; a < 3; ++a) {
        out[a] = grid_->nodeCoordinate(bestNode != nullptr ? bestNode[a] : 0, a);
    }
}

void NearestNodeIndex::find(const double target[3], double out[3]) const {
    if (!usesTree() || !finite3(target)) {
        findNearestNode(*grid_, target, out, stride_);
        return;
    }
    search<false>(target, nullptr, out);
}

void NearestNodeIndex::findWeighted(const double target[3], const double weights[3],
                                    double out[3]) const {
    if (!usesTree() || stride_ != 1 || !finite3(target) || !finite3(weights)) {
        findNearestNode(*grid_, target, out, weights);
        return;
    }
    search<true>(target, weights, out);
}

}  // namespace gamutforge
