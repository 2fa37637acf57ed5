// accuracy_eval: held-out folds of a measured chart and the colour errors of a profile on it.
//
// A model judged on the patches it was made from flatters itself; this tool
// splits a chart into training charts that each leave out a fifth of the
// patches a lattice model does not need, and measures a profile's A2B1 (and
// its B2A1 -> A2B1 round trip) against the chart with lcms2 alone:
// CIEDE2000, colours relative to paper by XYZ scaling.
//
//   accuracy_eval split CHART FOLDS OUTDIR   writes OUTDIR/foldN.ti3, OUTDIR/foldN.held
//   accuracy_eval a2b PROFILE CHART [HELD]   one dE00 per line: A2B1 vs the chart
//   accuracy_eval roundtrip PROFILE CHART [REFEREE]
//                                            one dE00 per line: chart Lab -> B2A1 -> A2B1, the
//                                            A2B1 the referee's when given (what the press
//                                            would print for the device values B2A1 chose)
//   accuracy_eval stats                      mean, 95th percentile and max of stdin
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace accuracy {

namespace {

// A CGATS chart kept as text, so a fold is the same file with rows left out.
struct Chart {
    std::vector<std::string> head;  // every line before the data rows
    std::vector<std::string> tail;  // END_DATA and after
    std::vector<std::string> lines;
    std::vector<std::vector<double>> rows;
    std::vector<std::string> fields;
    bool rgb = false;
    int ink[4] = {-1, -1, -1, -1};
    int xyz[3] = {-1, -1, -1};
    int lab[3] = {-1, -1, -1};

    int column(const std::string& name) const {
        const auto at = std::find(fields.begin(), fields.end(), name);
        return at == fields.end() ? -1 : static_cast<int>(at - fields.begin());
    }
    int inks() const { return rgb ? 3 : 4; }
    // Device values 0..1, as ink (RGB inverted) is not needed: the raw scale.
    double device(std::size_t row, int channel) const { return rows[row][ink[channel]]; }
};

bool readChart(const std::string& path, Chart& chart) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    enum { Head, Format, Data, Tail } where = Head;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (where == Head || where == Format) {
            chart.head.push_back(line);
            if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0) {
                where = Format;
            } else if (line.rfind("END_DATA_FORMAT", 0) == 0) {
                where = Head;
            } else if (where == Format) {
                std::istringstream words(line);
                std::string w;
                while (words >> w) {
                    chart.fields.push_back(w);
                }
            } else if (line.rfind("BEGIN_DATA", 0) == 0) {
                where = Data;
            }
        } else if (where == Data) {
            if (line.rfind("END_DATA", 0) == 0) {
                where = Tail;
                chart.tail.push_back(line);
                continue;
            }
            std::istringstream words(line);
            std::vector<double> row;
            std::string w;
            while (words >> w) {
                row.push_back(std::strtod(w.c_str(), nullptr));
            }
            if (row.size() == chart.fields.size()) {
                chart.rows.push_back(row);
                chart.lines.push_back(line);
            }
        } else {
            chart.tail.push_back(line);
        }
    }
    chart.rgb = chart.column("CMYK_C") < 0;
    const char* names[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    const char* rgbNames[3] = {"RGB_R", "RGB_G", "RGB_B"};
    for (int i = 0; i < chart.inks(); ++i) {
        chart.ink[i] = chart.column(chart.rgb ? rgbNames[i] : names[i]);
        if (chart.ink[i] < 0) {
            return false;
        }
    }
    chart.xyz[0] = chart.column("XYZ_X");
    chart.xyz[1] = chart.column("XYZ_Y");
    chart.xyz[2] = chart.column("XYZ_Z");
    chart.lab[0] = chart.column("LAB_L");
    chart.lab[1] = chart.column("LAB_A");
    chart.lab[2] = chart.column("LAB_B");
    return !chart.rows.empty() && (chart.xyz[0] >= 0 || chart.lab[0] >= 0);
}

// Full scale of the device columns: 100 for CMYK percent, 255 for RGB.
double fullScale(const Chart& chart) {
    return chart.rgb ? 255.0 : 100.0;
}

bool isPaper(const Chart& chart, std::size_t row) {
    for (int i = 0; i < chart.inks(); ++i) {
        const double v = chart.device(row, i);
        if (chart.rgb ? v != fullScale(chart) : v != 0.0) {
            return false;
        }
    }
    return true;
}

// Ink amount in percent of full ink; RGB values inverted.
long inkOf(const Chart& chart, std::size_t row, int channel) {
    const double v = chart.device(row, channel);
    return std::lround(1000.0 * (chart.rgb ? fullScale(chart) - v : v) / fullScale(chart));
}

// The patches a lattice model needs: paper, single-ink ramps, and at each
// black level the largest full C x M x Y lattice printed there.
std::vector<bool> latticeNeeds(const Chart& chart) {
    const std::size_t n = chart.rows.size();
    std::vector<bool> needed(n, false);
    std::map<long, std::vector<std::size_t>> levels;
    for (std::size_t r = 0; r < n; ++r) {
        int inked = 0;
        for (int i = 0; i < chart.inks(); ++i) {
            inked += inkOf(chart, r, i) != 0;
        }
        needed[r] = inked <= 1;
        levels[chart.rgb ? 0 : inkOf(chart, r, 3)].push_back(r);
    }
    for (const auto& [k, rows] : levels) {
        std::array<std::map<long, int>, 3> counts;
        std::set<std::array<long, 3>> present;
        for (std::size_t r : rows) {
            const std::array<long, 3> cmy = {inkOf(chart, r, 0), inkOf(chart, r, 1),
                                             inkOf(chart, r, 2)};
            present.insert(cmy);
            for (int a = 0; a < 3; ++a) {
                ++counts[a][cmy[a]];
            }
        }
        const int top = static_cast<int>(std::cbrt(static_cast<double>(rows.size()))) + 1;
        for (int size = top; size >= 2; --size) {
            std::array<std::vector<long>, 3> steps;
            bool ok = true;
            for (int a = 0; a < 3 && ok; ++a) {
                for (const auto& [v, c] : counts[a]) {
                    if (c >= size * size) {
                        steps[a].push_back(v);
                    }
                }
                ok = static_cast<int>(steps[a].size()) == size;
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
            const std::set<long> cs(steps[0].begin(), steps[0].end());
            const std::set<long> ms(steps[1].begin(), steps[1].end());
            const std::set<long> ys(steps[2].begin(), steps[2].end());
            for (std::size_t r : rows) {
                if (cs.count(inkOf(chart, r, 0)) && ms.count(inkOf(chart, r, 1)) &&
                    ys.count(inkOf(chart, r, 2))) {
                    needed[r] = true;
                }
            }
            break;
        }
    }
    return needed;
}

int split(const std::string& path, int folds, const std::string& out) {
    Chart chart;
    if (!readChart(path, chart) || folds < 2) {
        std::fprintf(stderr, "accuracy_eval: cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<bool> needed = latticeNeeds(chart);
    std::vector<int> fold(chart.rows.size(), -1);
    int next = 0;
    for (std::size_t r = 0; r < chart.rows.size(); ++r) {
        if (!needed[r]) {
            fold[r] = next++ % folds;
        }
    }
    for (int f = 0; f < folds; ++f) {
        std::ofstream ti3(out + "/fold" + std::to_string(f) + ".ti3", std::ios::binary);
        std::ofstream held(out + "/fold" + std::to_string(f) + ".held", std::ios::binary);
        std::size_t kept = 0;
        for (std::size_t r = 0; r < chart.rows.size(); ++r) {
            kept += fold[r] != f;
        }
        for (const std::string& line : chart.head) {
            if (line.rfind("NUMBER_OF_SETS", 0) == 0) {
                ti3 << "NUMBER_OF_SETS " << kept << "\n";
            } else {
                ti3 << line << "\n";
            }
        }
        for (std::size_t r = 0; r < chart.rows.size(); ++r) {
            if (fold[r] == f) {
                held << r << "\n";
            } else {
                ti3 << chart.lines[r] << "\n";
            }
        }
        for (const std::string& line : chart.tail) {
            ti3 << line << "\n";
        }
    }
    std::printf("%d held-out patches of %zu\n", next, chart.rows.size());
    return 0;
}

// The chart's colours relative to paper: XYZ scaled so the mean paper is D50.
std::vector<cmsCIELab> paperRelative(const Chart& chart) {
    std::vector<cmsCIEXYZ> xyz;
    for (std::size_t r = 0; r < chart.rows.size(); ++r) {
        cmsCIEXYZ v;
        if (chart.xyz[0] >= 0) {
            v = {chart.rows[r][chart.xyz[0]], chart.rows[r][chart.xyz[1]],
                 chart.rows[r][chart.xyz[2]]};
        } else {
            const cmsCIELab lab = {chart.rows[r][chart.lab[0]], chart.rows[r][chart.lab[1]],
                                   chart.rows[r][chart.lab[2]]};
            cmsLab2XYZ(cmsD50_XYZ(), &v, &lab);
        }
        xyz.push_back(v);
    }
    cmsCIEXYZ paper = {0, 0, 0};
    int count = 0;
    for (std::size_t r = 0; r < chart.rows.size(); ++r) {
        if (isPaper(chart, r)) {
            paper.X += xyz[r].X;
            paper.Y += xyz[r].Y;
            paper.Z += xyz[r].Z;
            ++count;
        }
    }
    std::vector<cmsCIELab> out;
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    for (const cmsCIEXYZ& v : xyz) {
        const cmsCIEXYZ s = {v.X * count / paper.X * d50->X, v.Y * count / paper.Y * d50->Y,
                             v.Z * count / paper.Z * d50->Z};
        cmsCIELab lab;
        cmsXYZ2Lab(d50, &lab, &s);
        out.push_back(lab);
    }
    return out;
}

std::vector<std::size_t> readHeld(const std::string& path, std::size_t rows) {
    std::vector<std::size_t> held;
    if (path.empty()) {
        for (std::size_t r = 0; r < rows; ++r) {
            held.push_back(r);
        }
        return held;
    }
    std::ifstream in(path);
    std::size_t r = 0;
    while (in >> r) {
        if (r < rows) {
            held.push_back(r);
        }
    }
    return held;
}

// The profile's device values for a chart row: percent for CMYK, 0..255 RGB.
std::vector<double> deviceOf(const Chart& chart, std::size_t row) {
    std::vector<double> d;
    for (int i = 0; i < chart.inks(); ++i) {
        d.push_back(chart.rgb ? chart.device(row, i) / 255.0 : chart.device(row, i));
    }
    return d;
}

int a2b(const std::string& profilePath, const std::string& chartPath, const std::string& heldPath,
        bool roundTrip, const std::string& refereePath) {
    Chart chart;
    if (!readChart(chartPath, chart)) {
        std::fprintf(stderr, "accuracy_eval: cannot read %s\n", chartPath.c_str());
        return 1;
    }
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    cmsHPROFILE referee =
        refereePath.empty() ? nullptr : cmsOpenProfileFromFile(refereePath.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    if (profile == nullptr || lab == nullptr || (!refereePath.empty() && referee == nullptr)) {
        std::fprintf(stderr, "accuracy_eval: cannot open %s\n",
                     profile == nullptr ? profilePath.c_str() : refereePath.c_str());
        return 1;
    }
    const cmsUInt32Number device = chart.rgb ? TYPE_RGB_DBL : TYPE_CMYK_DBL;
    cmsHTRANSFORM forward =
        cmsCreateTransform(referee != nullptr ? referee : profile, device, lab, TYPE_Lab_DBL,
                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM backward =
        roundTrip ? cmsCreateTransform(lab, TYPE_Lab_DBL, profile, device,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)
                  : nullptr;
    if (forward == nullptr || (roundTrip && backward == nullptr)) {
        std::fprintf(stderr, "accuracy_eval: no relative colorimetric tables in %s\n",
                     profilePath.c_str());
        return 1;
    }
    const std::vector<cmsCIELab> measured = paperRelative(chart);
    for (std::size_t r : readHeld(heldPath, chart.rows.size())) {
        std::vector<double> d = deviceOf(chart, r);
        if (roundTrip) {
            cmsDoTransform(backward, &measured[r], d.data(), 1);
        }
        cmsCIELab got;
        cmsDoTransform(forward, d.data(), &got, 1);
        std::printf("%.4f %zu\n", cmsCIE2000DeltaE(&got, &measured[r], 1.0, 1.0, 1.0), r + 1);
    }
    cmsDeleteTransform(forward);
    if (backward != nullptr) {
        cmsDeleteTransform(backward);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    if (referee != nullptr) {
        cmsCloseProfile(referee);
    }
    return 0;
}

int stats() {
    std::vector<double> v;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        double x = 0.0;
        if (words >> x) {
            v.push_back(x);
        }
    }
    if (v.empty()) {
        std::printf("-\n");
        return 0;
    }
    std::sort(v.begin(), v.end());
    double sum = 0.0;
    for (double x : v) {
        sum += x;
    }
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(v.size())));
    std::printf("%.3f/%.3f/%.3f\n", sum / static_cast<double>(v.size()),
                v[std::max<std::size_t>(rank, 1) - 1], v.back());
    return 0;
}

}  // namespace

}  // namespace accuracy

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "split") {
        return accuracy::split(args[1], std::atoi(args[2].c_str()), args[3]);
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "a2b") {
        return accuracy::a2b(args[1], args[2], args.size() == 4 ? args[3] : "", false, "");
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "roundtrip") {
        return accuracy::a2b(args[1], args[2], "", true, args.size() == 4 ? args[3] : "");
    }
    if (args.size() == 1 && args[0] == "stats") {
        return accuracy::stats();
    }
    std::fprintf(stderr,
                 "usage: accuracy_eval split CHART FOLDS OUTDIR | a2b PROFILE CHART [HELD] | "
                 "roundtrip PROFILE CHART [REFEREE] | stats\n");
    return 2;
}
