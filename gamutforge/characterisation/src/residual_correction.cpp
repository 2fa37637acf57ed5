// ResidualCorrection: a smooth correction of a printer model fitted to measured patches.
#include "characterisation/residual_correction.h"

#include <algorithm>
#include <cmath>

namespace gamutforge {

namespace {

constexpr int kFolds = 5;
// Bending weights tried, stiffest first so that each solve starts from the
// last one's answer. The bending of a lattice step of 0.1 is about 200 times
// its value, so these run from "smooth across several steps" to "follows
// every patch"; press charts choose 1e-6 to 1e-8, since the lattice patches
// already pin the nodes around the patches being followed.
constexpr double kWeights[] = {1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
// Keeps nodes that neither a patch nor the bending reaches at zero.
constexpr double kRidge = 1e-9;
constexpr int kMaxIterations = 400;
constexpr double kTolerance = 3e-3;

}  // namespace

bool ResidualCorrection::fit(const std::array<std::vector<double>, 4>& axes,
                             const std::vector<CorrectionSample>& samples) {
    weight_ = -1.0;
    nodeCount_ = 0;
    values_.clear();
    int64_t nodes = 1;
    for (const std::vector<double>& axis : axes) {
        if (axis.empty() || !std::is_sorted(axis.begin(), axis.end()) ||
            std::adjacent_find(axis.begin(), axis.end()) != axis.end()) {
            return false;
        }
        nodes *= static_cast<int64_t>(axis.size());
    }
    if (nodes > 1000000 || samples.size() < 2 * kFolds) {
        return false;
    }
    axes_ = axes;
    nodeCount_ = static_cast<int32_t>(nodes);
    strides_[3] = 1;
    for (int a = 2; a >= 0; --a) {
        strides_[static_cast<std::size_t>(a)] =
            strides_[static_cast<std::size_t>(a + 1)] *
            static_cast<int32_t>(axes_[static_cast<std::size_t>(a + 1)].size());
    }

    listBends();
    std::vector<Stencil> stencils;
    stencils.reserve(samples.size());
    std::array<double, 3> bound{};
    for (const CorrectionSample& s : samples) {
        stencils.push_back(stencilOf(s.point));
        for (std::size_t c = 0; c < 3; ++c) {
            bound[c] = std::max(bound[c], std::fabs(s.miss[c]));
        }
    }

    // Held out are the patches the model was not built on, when there are
    // enough of them: a lattice patch left out would free the node that it
    // pins in the final fit, and make every weak weight look worse than it is.
    const std::size_t n = samples.size();
    const auto freeCount = static_cast<std::size_t>(std::count_if(
        samples.begin(), samples.end(), [](const CorrectionSample& s) { return !s.anchored; }));
    const bool anchorsStay = freeCount >= 2 * kFolds;
    std::vector<int> foldOf(n, -1);
    for (std::size_t j = 0, next = 0; j < n; ++j) {
        if (!anchorsStay || !samples[j].anchored) {
            foldOf[j] = static_cast<int>(next++ % kFolds);
        }
    }
    // Cross-validation: the held-out misses left by each weight, against
    // those left by no correction at all.
    std::vector<double> scores(std::size(kWeights), 0.0);
    double none = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        for (double m : samples[j].miss) {
            none += foldOf[j] < 0 ? 0.0 : m * m;
        }
    }
    // Each solve starts from the nearest answer already known: the previous
    // fold's at the same weight, or for the first fold the stiffer weight's.
    std::vector<std::vector<double>> answers(std::size(kWeights));
    for (int fold = 0; fold < kFolds; ++fold) {
        std::vector<char> use(n);
        for (std::size_t j = 0; j < n; ++j) {
            use[j] = foldOf[j] != fold;
        }
        for (std::size_t w = 0; w < std::size(kWeights); ++w) {
            std::vector<double>& values = answers[w];
            if (values.empty()) {
                values = w == 0 ? std::vector<double>(3 * static_cast<std::size_t>(nodeCount_), 0.0)
                                : answers[w - 1];
            }
            solve(stencils, samples, use, kWeights[w], values);
            for (std::size_t j = 0; j < n; ++j) {
                if (use[j]) {
                    continue;
                }
                const std::array<double, 3> v = interpolate(stencils[j], values);
                for (std::size_t c = 0; c < 3; ++c) {
                    const double e = samples[j].miss[c] - v[c];
                    scores[w] += e * e;
                }
            }
        }
    }
    std::size_t best = std::size(kWeights);
    double bestScore = none;
    for (std::size_t w = 0; w < std::size(kWeights); ++w) {
        if (std::isfinite(scores[w]) && scores[w] < bestScore) {
            bestScore = scores[w];
            best = w;
        }
    }
    if (best == std::size(kWeights)) {
        return true;
    }
    weight_ = kWeights[best];
    const std::vector<char> all(n, 1);
    values_ = std::move(answers[best]);
    solve(stencils, samples, all, weight_, values_);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        values_[i] = std::clamp(values_[i], -bound[i % 3], bound[i % 3]);
    }
    return true;
}

ResidualCorrection::Stencil ResidualCorrection::stencilOf(
    const std::array<double, 4>& point) const {
    std::array<int32_t, 4> lo{};
    std::array<double, 4> fraction{};
    std::array<int32_t, 4> step{};
    for (std::size_t a = 0; a < 4; ++a) {
        const std::vector<double>& axis = axes_[a];
        if (axis.size() < 2) {
            continue;
        }
        const double x = std::clamp(point[a], axis.front(), axis.back());
        const auto upper = std::upper_bound(axis.begin(), axis.end(), x);
        const auto i = static_cast<int32_t>(
            std::min<std::ptrdiff_t>(upper - axis.begin(),
                                     static_cast<std::ptrdiff_t>(axis.size()) - 1) -
            1);
        lo[a] = i;
        const double h = axis[static_cast<std::size_t>(i + 1)] - axis[static_cast<std::size_t>(i)];
        fraction[a] = std::clamp((x - axis[static_cast<std::size_t>(i)]) / h, 0.0, 1.0);
        step[a] = 1;
    }
    Stencil s{};
    s.count = 0;
    for (int corner = 0; corner < 16; ++corner) {
        int32_t node = 0;
        double weight = 1.0;
        bool skip = false;
        for (std::size_t a = 0; a < 4; ++a) {
            const bool up = (corner >> a) & 1;
            if (up && step[a] == 0) {
                skip = true;
                break;
            }
            node += (lo[a] + (up ? 1 : 0)) * strides_[a];
            weight *= up ? fraction[a] : (step[a] == 0 ? 1.0 : 1.0 - fraction[a]);
        }
        if (skip) {
            continue;
        }
        s.nodes[static_cast<std::size_t>(s.count)] = node;
        s.weights[static_cast<std::size_t>(s.count)] = weight;
        ++s.count;
    }
    return s;
}

// The bending of the node lines along each axis (second divided differences,
// each weighted by the length it stands for) and the twist of every cell face
// across two axes (mixed differences, counted twice, as in the thin-plate
// energy). Without the twist a saddle across a cell costs nothing, and the
// correction between patches on a diagonal, such as a chart's grey balance
// patches, sags towards the lattice's corners.
void ResidualCorrection::listBends() {
    bends_.clear();
    for (std::size_t a = 0; a < 4; ++a) {
        const std::vector<double>& axis = axes_[a];
        const int32_t n = static_cast<int32_t>(axis.size());
        const int32_t stride = strides_[a];
        for (int32_t node = 0; node < nodeCount_; ++node) {
            const int32_t i = (node / stride) % n;
            if (i < 1 || i > n - 2) {
                continue;
            }
            const double h0 =
                axis[static_cast<std::size_t>(i)] - axis[static_cast<std::size_t>(i - 1)];
            const double h1 =
                axis[static_cast<std::size_t>(i + 1)] - axis[static_cast<std::size_t>(i)];
            Bend bend;
            bend.mid = node;
            bend.stride = stride;
            bend.c0 = 2.0 / (h0 * (h0 + h1));
            bend.c2 = 2.0 / (h1 * (h0 + h1));
            bend.c1 = -bend.c0 - bend.c2;
            bend.length = 0.5 * (h0 + h1);
            bends_.push_back(bend);
        }
    }
    twists_.clear();
    for (std::size_t a = 0; a < 4; ++a) {
        for (std::size_t b = a + 1; b < 4; ++b) {
            const auto na = static_cast<int32_t>(axes_[a].size());
            const auto nb = static_cast<int32_t>(axes_[b].size());
            for (int32_t node = 0; node < nodeCount_; ++node) {
                const int32_t i = (node / strides_[a]) % na;
                const int32_t j = (node / strides_[b]) % nb;
                if (i + 1 >= na || j + 1 >= nb) {
                    continue;
                }
                const double ha = axes_[a][static_cast<std::size_t>(i + 1)] -
                                  axes_[a][static_cast<std::size_t>(i)];
                const double hb = axes_[b][static_cast<std::size_t>(j + 1)] -
                                  axes_[b][static_cast<std::size_t>(j)];
                Twist twist;
                twist.base = node;
                twist.strideA = strides_[a];
                twist.strideB = strides_[b];
                twist.c = 1.0 / (ha * hb);
                // Twice the mean step a bend counts: the energy counts the
                // mixed derivative twice.
                twist.length = ha + hb;
                twists_.push_back(twist);
            }
        }
    }
}

void ResidualCorrection::addBending(const std::vector<double>& values, double weight,
                                    std::vector<double>& out) const {
    for (const Twist& t : twists_) {
        const auto n00 = 3 * static_cast<std::size_t>(t.base);
        const auto n10 = 3 * static_cast<std::size_t>(t.base + t.strideA);
        const auto n01 = 3 * static_cast<std::size_t>(t.base + t.strideB);
        const auto n11 = 3 * static_cast<std::size_t>(t.base + t.strideA + t.strideB);
        const double length = weight * t.length;
        for (std::size_t c = 0; c < 3; ++c) {
            const double d =
                length * t.c * t.c *
                (values[n11 + c] - values[n10 + c] - values[n01 + c] + values[n00 + c]);
            out[n00 + c] += d;
            out[n11 + c] += d;
            out[n10 + c] -= d;
            out[n01 + c] -= d;
        }
    }
    for (const Bend& bend : bends_) {
        const auto lo = 3 * static_cast<std::size_t>(bend.mid - bend.stride);
        const auto mid = 3 * static_cast<std::size_t>(bend.mid);
        const auto hi = 3 * static_cast<std::size_t>(bend.mid + bend.stride);
        const double length = weight * bend.length;
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = length * (bend.c0 * values[lo + c] + bend.c1 * values[mid + c] +
                                       bend.c2 * values[hi + c]);
            out[lo + c] += bend.c0 * d;
            out[mid + c] += bend.c1 * d;
            out[hi + c] += bend.c2 * d;
        }
    }
}

void ResidualCorrection::addBendingDiagonal(double weight, std::vector<double>& diagonal) const {
    for (const Twist& t : twists_) {
        const double v = weight * t.length * t.c * t.c;
        diagonal[static_cast<std::size_t>(t.base)] += v;
        diagonal[static_cast<std::size_t>(t.base + t.strideA)] += v;
        diagonal[static_cast<std::size_t>(t.base + t.strideB)] += v;
        diagonal[static_cast<std::size_t>(t.base + t.strideA + t.strideB)] += v;
    }
    for (const Bend& bend : bends_) {
        const double length = weight * bend.length;
        diagonal[static_cast<std::size_t>(bend.mid - bend.stride)] += length * bend.c0 * bend.c0;
        diagonal[static_cast<std::size_t>(bend.mid)] += length * bend.c1 * bend.c1;
        diagonal[static_cast<std::size_t>(bend.mid + bend.stride)] += length * bend.c2 * bend.c2;
    }
}

// Conjugate gradients on the normal equations, one run per channel in step,
// with the diagonal as preconditioner; `values` (three per node) holds the
// starting point and receives the answer.
void ResidualCorrection::solve(const std::vector<Stencil>& stencils,
                               const std::vector<CorrectionSample>& samples,
                               const std::vector<char>& use, double weight,
                               std::vector<double>& values) const {
    const auto nodes = static_cast<std::size_t>(nodeCount_);
    const std::size_t cells = 3 * nodes;
    std::vector<double> diagonal(nodes, kRidge);
    std::vector<double> rhs(cells, 0.0);
    for (std::size_t j = 0; j < stencils.size(); ++j) {
        if (!use[j]) {
            continue;
        }
        const Stencil& s = stencils[j];
        for (int32_t q = 0; q < s.count; ++q) {
            const auto node = static_cast<std::size_t>(s.nodes[static_cast<std::size_t>(q)]);
            const double w = s.weights[static_cast<std::size_t>(q)];
            diagonal[node] += w * w;
            for (std::size_t c = 0; c < 3; ++c) {
                rhs[3 * node + c] += w * samples[j].miss[c];
            }
        }
    }
    addBendingDiagonal(weight, diagonal);
    const auto apply = [&](const std::vector<double>& x, std::vector<double>& out) {
        for (std::size_t i = 0; i < cells; ++i) {
            out[i] = kRidge * x[i];
        }
        for (std::size_t j = 0; j < stencils.size(); ++j) {
            if (!use[j]) {
                continue;
            }
            const Stencil& s = stencils[j];
            double v[3] = {0.0, 0.0, 0.0};
            for (int32_t q = 0; q < s.count; ++q) {
                const double w = s.weights[static_cast<std::size_t>(q)];
                const double* at =
                    &x[3 * static_cast<std::size_t>(s.nodes[static_cast<std::size_t>(q)])];
                v[0] += w * at[0];
                v[1] += w * at[1];
                v[2] += w * at[2];
            }
            for (int32_t q = 0; q < s.count; ++q) {
                const double w = s.weights[static_cast<std::size_t>(q)];
                double* at =
                    &out[3 * static_cast<std::size_t>(s.nodes[static_cast<std::size_t>(q)])];
                at[0] += w * v[0];
                at[1] += w * v[1];
                at[2] += w * v[2];
            }
        }
        addBending(x, weight, out);
    };
    std::vector<double> r(cells), z(cells), p(cells), hp(cells);
    apply(values, hp);
    std::array<double, 3> rhsNorm{}, rz{}, rr{}, php{}, rzNext{};
    std::array<bool, 3> done{};
    for (std::size_t i = 0; i < cells; ++i) {
        r[i] = rhs[i] - hp[i];
        rhsNorm[i % 3] += rhs[i] * rhs[i];
        z[i] = r[i] / diagonal[i / 3];
        p[i] = z[i];
        rz[i % 3] += r[i] * z[i];
    }
    for (std::size_t c = 0; c < 3; ++c) {
        done[c] = rhsNorm[c] == 0.0;
    }
    for (int iteration = 0; iteration < kMaxIterations && !(done[0] && done[1] && done[2]);
         ++iteration) {
        apply(p, hp);
        php = {};
        for (std::size_t i = 0; i < cells; ++i) {
            php[i % 3] += p[i] * hp[i];
        }
        std::array<double, 3> alpha{};
        for (std::size_t c = 0; c < 3; ++c) {
            done[c] = done[c] || !(php[c] > 0.0);
            alpha[c] = done[c] ? 0.0 : rz[c] / php[c];
        }
        rr = {};
        rzNext = {};
        for (std::size_t i = 0; i < cells; ++i) {
            values[i] += alpha[i % 3] * p[i];
            r[i] -= alpha[i % 3] * hp[i];
            rr[i % 3] += r[i] * r[i];
            z[i] = r[i] / diagonal[i / 3];
            rzNext[i % 3] += r[i] * z[i];
        }
        std::array<double, 3> beta{};
        for (std::size_t c = 0; c < 3; ++c) {
            done[c] = done[c] || rr[c] <= kTolerance * kTolerance * rhsNorm[c];
            beta[c] = done[c] ? 0.0 : rzNext[c] / rz[c];
            rz[c] = rzNext[c];
        }
        for (std::size_t i = 0; i < cells; ++i) {
            p[i] = done[i % 3] ? 0.0 : z[i] + beta[i % 3] * p[i];
        }
    }
}

std::array<double, 3> ResidualCorrection::interpolate(const Stencil& s,
                                                      const std::vector<double>& values) {
    std::array<double, 3> out{};
    for (int32_t q = 0; q < s.count; ++q) {
        const auto node = 3 * static_cast<std::size_t>(s.nodes[static_cast<std::size_t>(q)]);
        for (std::size_t c = 0; c < 3; ++c) {
            out[c] += s.weights[static_cast<std::size_t>(q)] * values[node + c];
        }
    }
    return out;
}

std::array<double, 3> ResidualCorrection::evaluate(const std::array<double, 4>& point) const {
    if (weight_ < 0.0 || nodeCount_ == 0) {
        return {};
    }
    return interpolate(stencilOf(point), values_);
}

}  // namespace gamutforge
