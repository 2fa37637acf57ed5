// The machine-readable summary: every figure of the page as one JSON document.
#include "json_summary.h"

#include <algorithm>

#include "json_text.h"
#include "report_warnings.h"
#include "summary_section.h"

namespace profilereport {

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

std::string labArray(const cmsCIELab& lab) {
    return json::numbers({lab.L, lab.a, lab.b});
}

std::string gridArray(const std::vector<int>& grid) {
    return json::numbers(std::vector<double>(grid.begin(), grid.end()));
}

std::string stats(const DeltaEStats& s) {
    return json::object({{"mean", json::number(s.mean)},
                         {"median", json::number(s.median)},
                         {"p95", json::number(s.p95)},
                         {"max", json::number(s.max)},
                         {"n", json::number(static_cast<double>(s.count))}});
}

std::string separationParams(const SeparationParams& s) {
    const auto set = [](double v, double scale) {
        return v < 0.0 ? json::null() : json::number(v * scale);
    };
    return json::object(
        {{"ink_limit", set(s.inkLimit, 100.0)},
         {"gcr", set(s.gcr, 100.0)},
         {"black_in_dark_colours", set(s.kOptimize, 100.0)},
         {"black_width", set(s.kLength, 100.0)},
         {"max_black", set(s.maxK, 100.0)},
         {"neutral_tolerance",
          s.chromaTolerance < 0.0 ? json::null() : json::number(s.neutralTolerance())},
         {"smoothing", s.smoothing < 0 ? json::null() : json::number(s.smoothing)},
         {"interpolation", s.interpolation < 0 ? json::null() : json::number(s.interpolation)}});
}

std::string profileParams(const ProfileParams& p, bool rgb) {
    return json::object({{"a2b_nodes", json::number(a2bGridSize(p.a2bResolution, rgb))},
                         {"b2a_nodes", json::number(b2aGridSize(p.b2aResolution))},
                         {"interpolation", json::number(p.interpolation)},
                         {"smoothing", json::number(p.smoothing)},
                         {"contrast", json::number(p.contrast)},
                         {"preserve_grey", json::number(p.preserveGrey)},
                         {"keep_k_levels", json::number(p.keepKLevels)},
                         {"fit_all_patches", json::number(p.fitAllPatches)},
                         {"mode", json::number(p.mode)},
                         {"weight_light", json::number(p.weightLight)},
                         {"weight_mid", json::number(p.weightMid)},
                         {"weight_shadow", json::number(p.weightShadow)},
                         {"open_shadows", json::number(p.openShadows)},
                         {"dynamic_white", json::number(p.dynamicWhite)},
                         {"ink_limit", p.inkLimit < 0 ? json::null() : json::number(p.inkLimit)}});
}

std::string profileObject(const ReportData& d) {
    const IccSummary& s = d.summary;
    return json::object(
        {{"path", json::string(d.profilePath)},
         {"description", json::string(s.description)},
         {"printer", json::string(printerKindText(d.kind, s.colourSpace))},
         {"colour_space", json::string(s.colourSpace)},
         {"pcs", json::string(s.pcs)},
         {"class", json::string(s.deviceClass)},
         {"version", json::string(s.version)},
         {"created", s.created.empty() ? json::null() : json::string(s.created)},
         {"media_white_lab", s.hasWhitePoint ? labArray(s.whiteLab) : json::null()},
         {"black_point_lab", s.hasBlackPoint ? labArray(s.blackLab) : json::null()},
         {"a2b1_grid", gridArray(s.a2bGrid)},
         {"b2a1_grid", gridArray(s.b2aGrid)},
         {"separation_params",
          s.hasSeparationParams ? separationParams(s.separationParams) : json::null()},
         {"profile_params", s.hasProfileParams
                                ? profileParams(s.profileParams, d.kind != PrinterKind::Cmyk)
                                : json::null()}});
}

std::string patchObject(const ReportData& d, std::size_t i) {
    const ChartPatch& c = d.chart.patches[i];
    const PatchAccuracy& p = d.accuracy.patches[i];
    const double scale = d.chart.space == DeviceSpace::Cmyk ? 100.0 : 255.0;
    std::vector<double> device;
    for (int k = 0; k < deviceChannels(d.chart.space); ++k) {
        device.push_back(c.device[k] * scale);
    }
    return json::object({{"patch", json::string(c.id)},
                         {"name", json::string(c.name)},
                         {"group", json::string(patchGroupKey(d.groups[i]))},
                         {"device", json::numbers(device)},
                         {"measured_lab", labArray(p.measured)},
                         {"predicted_lab", labArray(p.predicted)},
                         {"roundtrip_lab", labArray(p.roundTrip)},
                         {"forward_delta_e00", json::number(p.predictedDeltaE)},
                         {"roundtrip_delta_e00", json::number(p.roundTripDeltaE)}});
}

std::string chartObject(const ReportData& d) {
    if (!d.hasChart) {
        return json::null();
    }
    Members description;
    for (const ChartLine& line : d.chart.description) {
        description.push_back({line.keyword, json::string(line.text)});
    }
    std::vector<std::string> solids;
    for (const SolidCheck& s : d.agreement.solids) {
        solids.push_back(json::object(
            {{"ink", json::string(inkName(s.ink))},
             {"patches", json::number(s.patches)},
             {"measured_lab", labArray(s.measured)},
             {"predicted_lab", labArray(s.predicted)},
             {"delta_e00", json::number(s.deltaE00)},
             {"measures_like",
              s.measuresLike < 0 ? json::null() : json::string(inkName(s.measuresLike))}}));
    }
    const PaperComparison& paper = d.agreement.paper;
    return json::object(
        {{"path", json::string(d.chartPath)},
         {"space", json::string(d.chart.space == DeviceSpace::Cmyk ? "CMYK" : "RGB")},
         {"patches", json::number(static_cast<double>(d.chart.patches.size()))},
         {"paper_patches", json::number(d.colours.paperPatches)},
         {"spectral_bands", json::number(d.chart.spectralBands)},
         {"description", json::object(description)},
         {"paper_lab", labArray(paper.chartPaper)},
         {"profile_white_lab", paper.compared ? labArray(paper.profileWhite) : json::null()},
         {"paper_delta_e00", paper.compared ? json::number(paper.deltaE00) : json::null()},
         {"solids", json::array(solids)}});
}

std::string accuracyObject(const ReportData& d) {
    if (!d.hasChart) {
        return json::null();
    }
    std::vector<std::string> groups;
    for (const GroupStats& g : d.groupStats) {
        groups.push_back(
            json::object({{"group", json::string(patchGroupKey(g.group))},
                          {"n", json::number(static_cast<double>(g.predicted.count))},
                          {"forward", json::object({{"mean", json::number(g.predicted.mean)},
                                                    {"max", json::number(g.predicted.max)}})},
                          {"roundtrip", json::object({{"mean", json::number(g.roundTrip.mean)},
                                                      {"max", json::number(g.roundTrip.max)}})}}));
    }
    const auto worst = [&](bool byRoundTrip) {
        std::vector<std::string> list;
        for (const std::size_t i : worstPatches(d.accuracy, byRoundTrip, kWorstShown)) {
            list.push_back(patchObject(d, i));
        }
        return json::array(list);
    };
    return json::object({{"forward", stats(d.accuracy.predicted)},
                         {"roundtrip", stats(d.accuracy.roundTrip)},
                         {"groups", json::array(groups)},
                         {"worst_forward", worst(false)},
                         {"worst_roundtrip", worst(true)}});
}

std::string gamutObject(const ReportData& d) {
    const double volume = d.gamut.boundary.volume();
    Members m{{"volume", json::number(volume)},
              {"ink_limit", d.gamut.inkLimit.percent > 0.0 ? json::number(d.gamut.inkLimit.percent)
                                                           : json::null()},
              {"ink_limit_source", json::string(inkLimitSourceKey(d.gamut.inkLimit.source))}};
    if (d.hasReference) {
        const double reference = d.referenceGamut.boundary.volume();
        m.push_back({"reference", json::string(d.referencePath)});
        m.push_back({"reference_volume", json::number(reference)});
        m.push_back({"reference_ink_limit", d.referenceGamut.inkLimit.percent > 0.0
                                                ? json::number(d.referenceGamut.inkLimit.percent)
                                                : json::null()});
        m.push_back({"reference_ink_limit_source",
                     json::string(inkLimitSourceKey(d.referenceGamut.inkLimit.source))});
        m.push_back({"shared_volume", json::number(d.sharedVolume)});
        m.push_back({"reference_inside_profile",
                     reference > 0.0 ? json::number(d.sharedVolume / reference) : json::null()});
        m.push_back({"profile_inside_reference",
                     volume > 0.0 ? json::number(d.sharedVolume / volume) : json::null()});
    }
    return json::object(m);
}

std::string inks(const InkAmounts& ink) {
    return json::numbers({ink[0], ink[1], ink[2], ink[3]});
}

std::string greyAxis(const std::vector<InkAmounts>& axis) {
    std::vector<std::string> rows;
    for (std::size_t l = 0; l < axis.size(); l += 10) {
        rows.push_back(json::object({{"L", json::number(static_cast<double>(l))},
                                     {"inks", inks(axis[l])},
                                     {"total", json::number(totalInk(axis[l]))}}));
    }
    return json::array(rows);
}

std::string inkObject(const ReportData& d) {
    if (!d.hasSeparation) {
        return json::null();
    }
    const InkLimit& limit = d.inkLimit;
    std::vector<std::string> tables;
    for (const NodeInk& n : d.nodeInk) {
        tables.push_back(json::object({{"table", json::string(n.tag)},
                                       {"max_total", json::number(n.maxTotal)},
                                       {"inks", inks(n.inks)},
                                       {"nodes_over_limit", json::number(n.nodesOverLimit)}}));
    }
    std::vector<std::string> reversals;
    for (const InkReversal& r : d.reversals) {
        reversals.push_back(json::object({{"table", json::string(r.table)},
                                          {"ink", json::string(inkName(r.ink))},
                                          {"from_L", json::number(r.fromLightness)},
                                          {"to_L", json::number(r.toLightness)},
                                          {"from", json::number(r.fromInk)},
                                          {"to", json::number(r.toInk)}}));
    }
    return json::object(
        {{"limit", limit.percent > 0.0 ? json::number(limit.percent) : json::null()},
         {"limit_source", json::string(inkLimitSourceKey(limit.source))},
         {"recorded_limit", limit.recorded < 0.0 ? json::null() : json::number(limit.recorded)},
         {"table_estimate",
          limit.tableEstimate < 0.0 ? json::null() : json::number(limit.tableEstimate)},
         {"black_settings_estimated", json::boolean(limit.blackSettingsEstimated)},
         {"stored_limit", limit.stored < 0.0 ? json::null() : json::number(limit.stored)},
         {"stored_limit_followed", json::boolean(limit.storedFollowed)},
         {"max_node_ink", json::number(limit.tablesMax)},
         {"tables", json::array(tables)},
         {"grey_axis",
          json::object({{"b2a1", greyAxis(d.neutral.colorimetric)},
                        {"b2a0", greyAxis(d.neutral.perceptual)},
                        {"b2a0_from_b2a1", json::boolean(d.neutral.perceptualFromB2A1)},
                        {"black_point_compensation", json::boolean(false)}})},
         {"reversals", json::array(reversals)},
         {"black_point_inks", d.hasBlackInk ? inks(d.blackInk) : json::null()}});
}

std::string verdictObject(const Verdict& v) {
    std::vector<std::string> criteria;
    for (const CriterionResult& r : v.criteria) {
        criteria.push_back(
            json::object({{"name", json::string(criterionKey(r.criterion))},
                          {"label", json::string(criterionLabel(r.criterion))},
                          {"value", r.measured ? json::number(r.value) : json::null()},
                          {"limit", json::number(r.criterion.limit)},
                          {"pass", json::boolean(r.pass)},
                          {"measured", json::boolean(r.measured)},
                          {"patches", json::number(static_cast<double>(r.patches))},
                          {"source", json::string(r.criterion.source)}}));
    }
    return json::object({{"tolerances", json::string(v.tolerances)},
                         {"title", json::string(v.title)},
                         {"judged", json::boolean(v.judged)},
                         {"pass", json::boolean(v.pass)},
                         {"words", json::string(v.words)},
                         {"criteria", json::array(criteria)}});
}

}  // namespace

std::string buildJsonSummary(const ReportData& d) {
    std::vector<std::string> warnings;
    for (const std::string& w : reportWarnings(d)) {
        warnings.push_back(json::string(w));
    }
    return json::object({{"profile", profileObject(d)},
                         {"chart", chartObject(d)},
                         {"accuracy", accuracyObject(d)},
                         {"gamut", gamutObject(d)},
                         {"ink", inkObject(d)},
                         {"verdict", verdictObject(d.verdict)},
                         {"warnings", json::array(warnings)}}) +
           "\n";
}

}  // namespace profilereport
