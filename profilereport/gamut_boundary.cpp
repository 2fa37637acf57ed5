// The gamut of a profile as the largest chroma per L* and hue, and its volume.
#include "gamut_boundary.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "profile_transforms.h"

namespace profilereport {

namespace {

// Samples per side of each face. The faces' pictures in L*a*b* are bent only
// where A2B1's own grid bends them, and 17-node tables bend every 1/16 of an
// ink: 49 samples put three between any two nodes.
constexpr int kFaceSamples = 49;

constexpr double kDegree = std::numbers::pi / 180.0;

using Ink = std::array<double, 4>;  // fractions 0..1 on the free axes

// One two-dimensional face of the allowed device values: some axes held at
// 0 or 1, the others free; on a face of the ink limit the free axes add up to
// what the held ones leave.
struct Face {
    Ink held{};                 // values of the held axes
    std::array<int, 3> free{};  // the free axes (two, or three on the limit)
    int freeCount = 2;
    double budget = 0.0;  // what the free axes may add up to
};

// Every subset of `count` axes out of `axes`, each held at 0 and at 1.
template <typename Visit>
void forEachHeldSet(int axes, int count, Visit visit) {
    for (int mask = 0; mask < (1 << axes); ++mask) {
        if (__builtin_popcount(static_cast<unsigned>(mask)) != count) {
            continue;
        }
        for (int values = 0; values < (1 << count); ++values) {
            Face face;
            double sum = 0.0;
            int bit = 0;
            int free = 0;
            for (int axis = 0; axis < axes; ++axis) {
                if ((mask >> axis) & 1) {
                    face.held[axis] = (values >> bit++) & 1;
                    sum += face.held[axis];
                } else {
                    face.free[free++] = axis;
                }
            }
            face.freeCount = free;
            visit(face, sum);
        }
    }
}

std::vector<Face> faces(int axes, double limit) {
    std::vector<Face> all;
    forEachHeldSet(axes, axes - 2, [&](Face face, double held) {
        face.budget = limit - held;
        if (face.budget > 1e-9) {
            all.push_back(face);
        }
    });
    if (limit < axes) {
        forEachHeldSet(axes, axes - 3, [&](Face face, double held) {
            face.budget = limit - held;
            if (face.budget > 1e-9 && face.budget < 3.0 - 1e-9) {
                all.push_back(face);
            }
        });
    }
    return all;
}

// The device values at (s, t) of the unit square stretched over the face.
Ink pointOf(const Face& face, double s, double t) {
    Ink ink = face.held;
    const double budget = face.budget;
    if (face.freeCount == 2) {
        const double u = s * std::min(1.0, budget);
        ink[face.free[0]] = u;
        ink[face.free[1]] = t * std::min(1.0, budget - u);
    } else {
        const double pLow = std::max(0.0, budget - 2.0);
        const double p = pLow + s * (std::min(1.0, budget) - pLow);
        const double qLow = std::max(0.0, budget - p - 1.0);
        const double q = qLow + t * (std::min(1.0, budget - p) - qLow);
        ink[face.free[0]] = p;
        ink[face.free[1]] = q;
        ink[face.free[2]] = std::max(0.0, budget - p - q);
    }
    return ink;
}

// Cuts of triangles by L* planes, kept as the farthest reach along each ray.
class SliceCutter {
  public:
    explicit SliceCutter(std::vector<double>& chroma) : chroma_(chroma) {}

    void triangle(const cmsCIELab& a, const cmsCIELab& b, const cmsCIELab& c) {
        const double low = std::min({a.L, b.L, c.L});
        const double high = std::max({a.L, b.L, c.L});
        const int first = std::max(0, static_cast<int>(std::ceil(low)));
        const int last =
            std::min(GamutBoundary::kLightnesses - 1, static_cast<int>(std::floor(high)));
        for (int l = first; l <= last; ++l) {
            const double lightness = l * GamutBoundary::kLightnessStep;
            std::array<std::array<double, 2>, 3> cut{};
            int n = 0;
            const cmsCIELab* corners[3] = {&a, &b, &c};
            for (int e = 0; e < 3; ++e) {
                const cmsCIELab& p = *corners[e];
                const cmsCIELab& q = *corners[(e + 1) % 3];
                if ((p.L >= lightness) != (q.L >= lightness)) {
                    const double f = (lightness - p.L) / (q.L - p.L);
                    cut[n++] = {p.a + f * (q.a - p.a), p.b + f * (q.b - p.b)};
                }
            }
            if (n == 2) {
                segment(&chroma_[static_cast<std::size_t>(l) * GamutBoundary::kHues], cut[0],
                        cut[1]);
            } else if (n == 0 && low == high && low == lightness) {
                // A triangle lying in the plane: its corners are its reach.
                for (const cmsCIELab* p : corners) {
                    segment(&chroma_[static_cast<std::size_t>(l) * GamutBoundary::kHues],
                            {p->a, p->b}, {p->a, p->b});
                }
            }
        }
    }

  private:
    // Every whole-degree ray that crosses the segment p-q.
    static void segment(double* row, std::array<double, 2> p, std::array<double, 2> q) {
        const double from = std::atan2(p[1], p[0]) / kDegree;
        double sweep = std::atan2(q[1], q[0]) / kDegree - from;
        if (sweep > 180.0) {
            sweep -= 360.0;
        } else if (sweep < -180.0) {
            sweep += 360.0;
        }
        const double low = std::min(from, from + sweep);
        const double high = std::max(from, from + sweep);
        const double dx = q[0] - p[0];
        const double dy = q[1] - p[1];
        for (int h = static_cast<int>(std::ceil(low - 1e-9));
             h <= static_cast<int>(std::floor(high + 1e-9)); ++h) {
            const int hue =
                ((h % GamutBoundary::kHues) + GamutBoundary::kHues) % GamutBoundary::kHues;
            const double cx = std::cos(hue * kDegree);
            const double cy = std::sin(hue * kDegree);
            const double across = dx * cy - dy * cx;
            double reach;
            if (std::abs(across) < 1e-12) {
                reach = std::max(p[0] * cx + p[1] * cy, q[0] * cx + q[1] * cy);
            } else {
                const double f = std::clamp(-(p[0] * cy - p[1] * cx) / across, 0.0, 1.0);
                reach = (p[0] + f * dx) * cx + (p[1] + f * dy) * cy;
            }
            row[hue] = std::max(row[hue], reach);
        }
    }

    std::vector<double>& chroma_;
};

double sliceArea(const double* chroma) {
    const double sine = std::sin(kDegree * 360.0 / GamutBoundary::kHues);
    double area = 0.0;
    for (int h = 0; h < GamutBoundary::kHues; ++h) {
        area += 0.5 * chroma[h] * chroma[(h + 1) % GamutBoundary::kHues] * sine;
    }
    return area;
}

double volumeOf(const std::vector<double>& chroma) {
    double v = 0.0;
    for (int l = 0; l < GamutBoundary::kLightnesses; ++l) {
        const double weight = (l == 0 || l == GamutBoundary::kLightnesses - 1) ? 0.5 : 1.0;
        v += weight * GamutBoundary::kLightnessStep *
             sliceArea(&chroma[static_cast<std::size_t>(l) * GamutBoundary::kHues]);
    }
    return v;
}

}  // namespace

std::vector<double> GamutBoundary::topOutline() const {
    std::vector<double> top(kHues, 0.0);
    for (int l = 0; l < kLightnesses; ++l) {
        for (int h = 0; h < kHues; ++h) {
            top[h] = std::max(top[h], chromaAt(l, h));
        }
    }
    return top;
}

std::vector<double> GamutBoundary::cuspLightness() const {
    std::vector<double> cusp(kHues, 50.0);
    std::vector<double> best(kHues, -1.0);
    for (int l = 0; l < kLightnesses; ++l) {
        for (int h = 0; h < kHues; ++h) {
            if (chromaAt(l, h) > best[h]) {
                best[h] = chromaAt(l, h);
                cusp[h] = l * kLightnessStep;
            }
        }
    }
    return cusp;
}

double GamutBoundary::volume() const {
    return volumeOf(chroma);
}

double GamutBoundary::sharedVolume(const GamutBoundary& a, const GamutBoundary& b) {
    std::vector<double> shared(a.chroma.size());
    for (std::size_t i = 0; i < shared.size() && i < b.chroma.size(); ++i) {
        shared[i] = std::min(a.chroma[i], b.chroma[i]);
    }
    return volumeOf(shared);
}

bool computeGamutBoundary(const OutputProfile& profile, const DeviceDomain& domain,
                          GamutBoundary& boundary, std::string& error) {
    const TransformHandle forward = makeDeviceToLab(profile, INTENT_RELATIVE_COLORIMETRIC);
    if (!forward) {
        error = "lcms2 cannot evaluate the A2B1 table of " + profile.path;
        return false;
    }
    // An RGB printer on ink axes leaves K at 0; an RGB profile's cube has no
    // ink limit.
    const int axes = profile.kind == PrinterKind::Cmyk ? 4 : 3;
    const bool rgb = profile.kind == PrinterKind::Rgb;
    const double limit =
        !rgb && domain.inkLimit > 0.0 ? std::min(domain.inkLimit / 100.0, double(axes)) : axes;
    const int channels = rgb ? 3 : 4;

    boundary.chroma.assign(
        static_cast<std::size_t>(GamutBoundary::kLightnesses) * GamutBoundary::kHues, 0.0);
    SliceCutter cutter(boundary.chroma);
    constexpr int n = kFaceSamples;
    std::vector<double> device(static_cast<std::size_t>(n) * n * channels);
    std::vector<cmsCIELab> lab(static_cast<std::size_t>(n) * n);
    for (const Face& face : faces(axes, limit)) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const Ink ink = pointOf(face, i / double(n - 1), j / double(n - 1));
                double* out = &device[(static_cast<std::size_t>(i) * n + j) * channels];
                for (int k = 0; k < channels; ++k) {
                    out[k] = rgb ? ink[k] : (k < axes ? 100.0 * ink[k] : 0.0);
                }
            }
        }
        cmsDoTransform(forward.get(), device.data(), lab.data(),
                       static_cast<cmsUInt32Number>(lab.size()));
        for (int i = 0; i + 1 < n; ++i) {
            for (int j = 0; j + 1 < n; ++j) {
                const cmsCIELab& p00 = lab[static_cast<std::size_t>(i) * n + j];
                const cmsCIELab& p01 = lab[static_cast<std::size_t>(i) * n + j + 1];
                const cmsCIELab& p10 = lab[static_cast<std::size_t>(i + 1) * n + j];
                const cmsCIELab& p11 = lab[static_cast<std::size_t>(i + 1) * n + j + 1];
                cutter.triangle(p00, p10, p11);
                cutter.triangle(p00, p11, p01);
            }
        }
    }
    return true;
}

}  // namespace profilereport
