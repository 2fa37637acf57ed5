// LightnessNodeIndex: a table's nodes in buckets by lightness, for nearest-node searches.
#include "separation/lightness_node_index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace gamutforge {

namespace {

// The plain search's rules: a node must come closer than this to be chosen at
// all, and squared sums above best^2 (1 + 1e-13) are strictly farther.
constexpr double kNoNodeDistance = 100000000.0;

double boundFor(double distance) {
    return std::max(distance * distance * (1.0 + 1e-13), 4.0 * DBL_MIN);
}

// About this many nodes share a bucket.
constexpr int32_t kNodesPerBucket = 8;

}  // namespace

bool LightnessNodeIndex::build(const Grid3D& grid) {
    entries_.clear();
    buckets_.clear();
    if (grid.failed() || grid.channels() != 3) {
        return false;
    }
    const int32_t nx = grid.nx();
    const int32_t ny = grid.ny();
    const int32_t nz = grid.nz();
    double low = INFINITY;
    double high = -INFINITY;
    int32_t finite = 0;
    for (int32_t z = 0; z < nz; ++z) {
        for (int32_t y = 0; y < ny; ++y) {
            for (int32_t x = 0; x < nx; ++x) {
                const double v = grid.get(x, y, z, 0);
                // A node without a finite channel 0 is never nearer than any
                // bound, so the plain scan can never pick it either.
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                    ++finite;
                }
            }
        }
    }
    if (finite == 0) {
        return true;
    }
    const int32_t count = std::max(finite / kNodesPerBucket, 1);
    origin_ = low;
    inverseWidth_ = high > low ? count / (high - low) : 0.0;
    buckets_.assign(static_cast<std::size_t>(count), Bucket{});
    bucketOf_.resize(static_cast<std::size_t>(nx) * ny * nz);

    // Counting sort into buckets; within a bucket the order does not matter
    // because ties are settled by key.
    std::size_t n = 0;
    for (int32_t z = 0; z < nz; ++z) {
        for (int32_t y = 0; y < ny; ++y) {
            for (int32_t x = 0; x < nx; ++x, ++n) {
                const double v = grid.get(x, y, z, 0);
                int32_t b = -1;
                if (std::isfinite(v)) {
                    b = std::min(static_cast<int32_t>((v - origin_) * inverseWidth_), count - 1);
                    ++buckets_[b].end;
                }
                bucketOf_[n] = b;
            }
        }
    }
    int32_t start = 0;
    for (Bucket& bucket : buckets_) {
        const int32_t size = bucket.end;
        bucket.begin = start;
        bucket.end = start;
        bucket.low = INFINITY;
        bucket.high = -INFINITY;
        start += size;
    }
    entries_.resize(static_cast<std::size_t>(finite));
    n = 0;
    for (int32_t z = 0; z < nz; ++z) {
        for (int32_t y = 0; y < ny; ++y) {
            for (int32_t x = 0; x < nx; ++x, ++n) {
                const int32_t b = bucketOf_[n];
                if (b < 0) {
                    continue;
                }
                Bucket& bucket = buckets_[b];
                Entry& e = entries_[bucket.end++];
                for (int32_t c = 0; c < 3; ++c) {
                    e.value[c] = grid.get(x, y, z, c);
                }
                e.key = (static_cast<int64_t>(x) * ny + y) * nz + z;
                e.node[0] = x;
                e.node[1] = y;
                e.node[2] = z;
                bucket.low = std::min(bucket.low, e.value[0]);
                bucket.high = std::max(bucket.high, e.value[0]);
            }
        }
    }
    return true;
}

void LightnessNodeIndex::nearest(const Grid3D& grid, const double target[3], double out[3]) const {
    double best = kNoNodeDistance;
    double bound = boundFor(best);
    bool found = false;
    int64_t bestKey = 0;
    int32_t bestNode[3] = {0, 0, 0};
    const auto scan = [&](const Bucket& bucket) {
        for (int32_t i = bucket.begin; i < bucket.end; ++i) {
            const Entry& e = entries_[i];
            double squared = 0.0;
            for (int32_t c = 0; c < 3; ++c) {
                const double d = target[c] - e.value[c];
                squared += d * d;
            }
            if (!(squared <= bound)) {
                continue;
            }
            const double distance = std::sqrt(squared);
            if (distance < best || (distance == best && found && e.key < bestKey)) {
                best = distance;
                bestKey = e.key;
                found = true;
                bestNode[0] = e.node[0];
                bestNode[1] = e.node[1];
                bestNode[2] = e.node[2];
                bound = boundFor(best);
            }
        }
    };
    const int32_t count = static_cast<int32_t>(buckets_.size());
    if (count > 0) {
        const double t = target[0];
        int32_t home = 0;
        if (t >= origin_) {
            const double s = (t - origin_) * inverseWidth_;
            home = s < count ? static_cast<int32_t>(s) : count - 1;
        }
        // Downwards: buckets hold ever smaller values, so once the gap to a
        // bucket's largest value is too wide it is for all below as well.
        for (int32_t b = home; b >= 0; --b) {
            const Bucket& bucket = buckets_[b];
            if (bucket.begin == bucket.end) {
                continue;
            }
            const double gap = t > bucket.high ? t - bucket.high : 0.0;
            if (gap * gap > bound) {
                break;
            }
            scan(bucket);
        }
        for (int32_t b = home + 1; b < count; ++b) {
            const Bucket& bucket = buckets_[b];
            if (bucket.begin == bucket.end) {
                continue;
            }
            const double gap = bucket.low > t ? bucket.low - t : 0.0;
            if (gap * gap > bound) {
                break;
            }
            scan(bucket);
        }
    }
    for (int a = 0; a < 3; ++a) {
        out[a] = grid.nodeCoordinate(bestNode[a], a);
    }
}

}  // namespace gamutforge
