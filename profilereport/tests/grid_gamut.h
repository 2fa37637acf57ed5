#pragma once

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// The gamut of a CMYK profile from lcms2 alone, another way: every ink runs
// over a regular grid within the ink limit, and wherever an edge between two
// neighbouring grid points crosses a whole L*, the crossing (linear between
// the two colours) counts for its 2-degree hue band; a band reaches as far as
// its farthest crossing, and a slice's area is the sum of its bands' sectors.
// With 41 steps per ink this agrees with a finer grid within about 1 %.
class GridGamut {
  public:
    static constexpr int kBands = 180;

    GridGamut(const std::string& path, double inkLimit, int steps) : reach_(101 * kBands, 0.0) {
        cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                                   INTENT_RELATIVE_COLORIMETRIC,
                                                   cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        const int n = steps;
        const double step = 100.0 / (n - 1);
        const std::size_t plane = static_cast<std::size_t>(n) * n * n;
        std::vector<double> device(plane * 4);
        std::vector<cmsCIELab> previous(plane);
        std::vector<cmsCIELab> current(plane);
        const auto allowed = [&](int c, int m, int y, int k) {
            return (c + m + y + k) * step <= inkLimit + 1e-9;
        };
        for (int c = 0; c < n; ++c) {
            for (std::size_t i = 0; i < plane; ++i) {
                device[i * 4] = c * step;
                device[i * 4 + 1] = static_cast<double>(i / (n * n)) * step;
                device[i * 4 + 2] = static_cast<double>((i / n) % n) * step;
                device[i * 4 + 3] = static_cast<double>(i % n) * step;
            }
            cmsDoTransform(forward, device.data(), current.data(),
                           static_cast<cmsUInt32Number>(plane));
            for (int m = 0; m < n; ++m) {
                for (int y = 0; y < n; ++y) {
                    for (int k = 0; k < n; ++k) {
                        if (!allowed(c, m, y, k)) {
                            continue;
                        }
                        const std::size_t i = (static_cast<std::size_t>(m) * n + y) * n + k;
                        if (c > 0 && allowed(c - 1, m, y, k)) {
                            cross(previous[i], current[i]);
                        }
                        if (m + 1 < n && allowed(c, m + 1, y, k)) {
                            cross(current[i], current[i + static_cast<std::size_t>(n) * n]);
                        }
                        if (y + 1 < n && allowed(c, m, y + 1, k)) {
                            cross(current[i], current[i + n]);
                        }
                        if (k + 1 < n && allowed(c, m, y, k + 1)) {
                            cross(current[i], current[i + 1]);
                        }
                    }
                }
            }
            previous.swap(current);
        }
        cmsDeleteTransform(forward);
        cmsCloseProfile(lab);
        cmsCloseProfile(profile);
    }

    double volume() const { return volumeOf(reach_); }

    // The volume both gamuts hold: in every band the nearer reach.
    static double shared(const GridGamut& a, const GridGamut& b) {
        std::vector<double> least(a.reach_.size());
        for (std::size_t i = 0; i < least.size(); ++i) {
            least[i] = std::min(a.reach_[i], b.reach_[i]);
        }
        return volumeOf(least);
    }

  private:
    void cross(const cmsCIELab& p, const cmsCIELab& q) {
        const double low = std::min(p.L, q.L);
        const double high = std::max(p.L, q.L);
        if (high == low) {
            return;
        }
        for (int l = std::max(0, static_cast<int>(std::ceil(low)));
             l <= std::min(100, static_cast<int>(std::floor(high))); ++l) {
            const double f = (l - p.L) / (q.L - p.L);
            const double a = p.a + f * (q.a - p.a);
            const double b = p.b + f * (q.b - p.b);
            double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
            hue += hue < 0.0 ? 360.0 : 0.0;
            const int band = static_cast<int>(hue / (360.0 / kBands)) % kBands;
            double& reach = reach_[static_cast<std::size_t>(l) * kBands + band];
            reach = std::max(reach, std::hypot(a, b));
        }
    }

    static double volumeOf(const std::vector<double>& reach) {
        double v = 0.0;
        for (int l = 0; l <= 100; ++l) {
            double area = 0.0;
            for (int h = 0; h < kBands; ++h) {
                const double r = reach[static_cast<std::size_t>(l) * kBands + h];
                area += 0.5 * r * r * (2.0 * std::numbers::pi / kBands);
            }
            v += (l == 0 || l == 100 ? 0.5 : 1.0) * area;
        }
        return v;
    }

    std::vector<double> reach_;
};
