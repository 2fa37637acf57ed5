// HeldOutFolds: a chart split into folds of the patches a lattice model does not need.
#include "held_out_folds.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace gamutforge {

namespace {

// Ink in tenths of a percent, so lattice steps compare exactly.
long tenths(double percent) {
    return std::lround(10.0 * percent);
}

}  // namespace

HeldOutFolds HeldOutFolds::split(const ChartFile& chart, int folds) {
    const int ink[4] = {chart.column("CMYK_C"), chart.column("CMYK_M"), chart.column("CMYK_Y"),
                        chart.column("CMYK_K")};
    const std::size_t n = chart.rows.size();
    std::vector<bool> needed(n, false);
    std::map<long, std::vector<std::size_t>> levels;
    for (std::size_t r = 0; r < n; ++r) {
        int inked = 0;
        for (const int i : ink) {
            inked += tenths(chart.rows[r][static_cast<std::size_t>(i)]) != 0;
        }
        needed[r] = inked <= 1;
        levels[tenths(chart.rows[r][static_cast<std::size_t>(ink[3])])].push_back(r);
    }
    for (const auto& [k, rows] : levels) {
        std::array<std::map<long, int>, 3> counts;
        std::set<std::array<long, 3>> present;
        for (const std::size_t r : rows) {
            std::array<long, 3> cmy{};
            for (std::size_t a = 0; a < 3; ++a) {
                cmy[a] = tenths(chart.rows[r][static_cast<std::size_t>(ink[a])]);
                ++counts[a][cmy[a]];
            }
            present.insert(cmy);
        }
        const int top = static_cast<int>(std::cbrt(static_cast<double>(rows.size()))) + 1;
        for (int size = top; size >= 2; --size) {
            std::array<std::set<long>, 3> steps;
            bool ok = true;
            for (std::size_t a = 0; a < 3; ++a) {
                for (const auto& [v, c] : counts[a]) {
                    if (c >= size * size) {
                        steps[a].insert(v);
                    }
                }
                ok = ok && static_cast<int>(steps[a].size()) == size;
            }
            if (!ok) {
                continue;
            }
            for (const long c : steps[0]) {
                for (const long m : steps[1]) {
                    for (const long y : steps[2]) {
                        ok = ok && present.count({c, m, y}) == 1;
                    }
                }
            }
            if (!ok) {
                continue;
            }
            for (const std::size_t r : rows) {
                bool on = true;
                for (std::size_t a = 0; a < 3; ++a) {
                    on = on &&
                         steps[a].count(tenths(chart.rows[r][static_cast<std::size_t>(ink[a])]));
                }
                needed[r] = needed[r] || on;
            }
            break;
        }
    }
    HeldOutFolds out;
    out.count = folds;
    out.fold.assign(n, -1);
    int next = 0;
    for (std::size_t r = 0; r < n; ++r) {
        if (!needed[r]) {
            out.fold[r] = next++ % folds;
        }
    }
    return out;
}

std::vector<std::size_t> HeldOutFolds::rowsOf(int f) const {
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < fold.size(); ++r) {
        if (fold[r] == f) {
            rows.push_back(r);
        }
    }
    return rows;
}

std::string chartWithout(const ChartFile& chart, const HeldOutFolds& folds, int f) {
    std::string text =
        "CTI3\n\nNUMBER_OF_FIELDS " + std::to_string(chart.fields.size()) + "\nBEGIN_DATA_FORMAT\n";
    for (const std::string& field : chart.fields) {
        text += field + " ";
    }
    std::string data;
    std::size_t kept = 0;
    for (std::size_t r = 0; r < chart.rows.size(); ++r) {
        if (f >= 0 && folds.fold[r] == f) {
            continue;
        }
        ++kept;
        for (const double v : chart.rows[r]) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.10g ", v);
            data += cell;
        }
        data += "\n";
    }
    return text + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(kept) + "\nBEGIN_DATA\n" +
           data + "END_DATA\n";
}

}  // namespace gamutforge
