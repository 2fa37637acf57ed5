// The warnings at the top of the page: a chart of another paper, solids, an ignored limit.
#include "report_warnings.h"

#include "number_text.h"

namespace profilereport {

namespace {

std::string lab(const cmsCIELab& c) {
    return "L* " + fixed(c.L, 1) + " a* " + fixed(c.a, 1) + " b* " + fixed(c.b, 1);
}

// The column letter of an ink as the chart names it.
const char* column(DeviceSpace space, int ink) {
    static constexpr const char* kCmyk[] = {"C", "M", "Y", "K"};
    static constexpr const char* kRgb[] = {"R", "G", "B", "?"};
    return space == DeviceSpace::Cmyk ? kCmyk[ink & 3] : kRgb[ink & 3];
}

double paperLimit(const Verdict& verdict) {
    for (const CriterionResult& r : verdict.criteria) {
        if (r.criterion.comparison == Comparison::Paper) {
            return r.criterion.limit;
        }
    }
    return 3.0;
}

void chartWarnings(const ReportData& d, std::vector<std::string>& warnings) {
    const PaperComparison& paper = d.agreement.paper;
    const double limit = paperLimit(d.verdict);
    if (paper.compared && paper.deltaE00 > limit) {
        warnings.push_back("The chart's paper (" + lab(paper.chartPaper) +
                           ") differs from the profile's media white (" + lab(paper.profileWhite) +
                           ") by \u0394E00 " + fixed(paper.deltaE00, 1) + ", more than the " +
                           fixed(limit, 1) +
                           " allowed: the chart was probably measured on another paper or "
                           "printer, and the comparison below sets unlike things side by side.");
    }
    const std::vector<SolidCheck>& solids = d.agreement.solids;
    for (const SolidCheck& s : solids) {
        if (s.deltaE00 <= kGrossSolidDeltaE) {
            continue;
        }
        std::string text = "The chart's " + std::string(inkName(s.ink)) + " solid measures " +
                           lab(s.measured) + " where the profile predicts " + lab(s.predicted) +
                           " (\u0394E00 " + fixed(s.deltaE00, 1) + ")";
        if (s.measuresLike >= 0) {
            text += ": it measures like the profile's " + std::string(inkName(s.measuresLike)) +
                    " solid";
            for (const SolidCheck& other : solids) {
                // A pair that measure like each other is said once.
                if (other.ink == s.measuresLike && other.measuresLike == s.ink &&
                    s.ink < other.ink) {
                    text += ". The chart's " + std::string(column(d.chart.space, s.ink)) + " and " +
                            column(d.chart.space, other.ink) + " columns look swapped";
                }
            }
        }
        warnings.push_back(text + ".");
    }
}

}  // namespace

std::vector<std::string> reportWarnings(const ReportData& d) {
    std::vector<std::string> warnings;
    if (d.hasChart) {
        chartWarnings(d, warnings);
    }
    const InkLimit& ink = d.inkLimit;
    if (d.hasSeparation && ink.stored >= 0.0 && !ink.storedFollowed) {
        warnings.push_back("The profile's 'opz0' tag stores an ink limit of " +
                           fixed(ink.stored, 0) +
                           " %, but its tables do not follow it: their nodes ask for up to " +
                           fixed(ink.tablesMax, 0) + " %.");
    }
    return warnings;
}

}  // namespace profilereport
