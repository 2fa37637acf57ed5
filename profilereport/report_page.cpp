// The whole page: head, styles and the sections in order.
#include "report_page.h"

#include "accuracy_section.h"
#include "gamut_section.h"
#include "glance_section.h"
#include "html_text.h"
#include "page_elements.h"
#include "separation_section.h"
#include "summary_section.h"

namespace profilereport {

namespace {

constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", "Segoe UI", Arial, sans-serif; color: #222; background: #fff;
       max-width: 1060px; margin: 0 auto; padding: 16px 24px 48px; line-height: 1.45; }
h1 { font-size: 26px; margin: 8px 0 2px; }
h2 { font-size: 21px; margin: 34px 0 10px; padding-bottom: 4px; border-bottom: 2px solid #2a5ea8; }
h3 { font-size: 17px; margin: 24px 0 8px; }
h4 { font-size: 15px; margin: 16px 0 6px; color: #444; }
p.lead { color: #444; margin-top: 0; }
table.glance { font-size: 15px; background: #f5f8fc; border: 1px solid #d5deea; }
table.glance th, table.glance td { padding: 6px 14px; }
p.note { color: #555; font-size: 13px; }
nav { font-size: 14px; margin: 10px 0 0; }
nav a { margin-right: 14px; color: #2a5ea8; }
div.table-wrap { max-width: 100%; overflow-x: auto; margin: 8px 0 12px; }
table { border-collapse: collapse; font-size: 14px; }
table.facts th { text-align: left; font-weight: normal; color: #555; padding: 3px 18px 3px 0;
                 vertical-align: top; min-width: 8em; }
table.facts td { padding: 3px 0; }
table.grid th, table.grid td { border: 1px solid #ccc; padding: 4px 8px; }
table.grid th { background: #f0f3f8; font-weight: 600; }
table.grid tr > th:first-child { text-align: left; }
td.nums { white-space: nowrap; font-variant-numeric: tabular-nums; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
table.stats td.num { font-size: 16px; }
table.worst td, table.criteria td { font-size: 13px; }
table.grid.worst th, table.grid.worst td { padding: 3px 4px; font-size: 12px; }
table.worst span.swatch { width: 18px; height: 18px; }
td.pass, strong.pass { color: #17661b; font-weight: 600; }
td.fail, strong.fail { color: #b00000; font-weight: 600; }
td.pair { padding: 2px 6px; white-space: nowrap; }
span.swatch { display: inline-block; width: 30px; height: 22px; vertical-align: middle;
              border: 1px solid #999; }
span.swatch + span.swatch { border-left: none; }
div.side-by-side { display: flex; flex-wrap: wrap; gap: 0 24px; }
div.side-by-side > div { flex: 1 1 400px; min-width: 0; }
img.figure { display: block; max-width: 100%; height: auto; margin: 12px 0; }
p.missing { color: #a00; }
p.warning { background: #fff4e0; border-left: 4px solid #e09000; padding: 6px 10px; }
span.volume { font-weight: 600; }
code { background: #f3f3f3; padding: 0 3px; overflow-wrap: anywhere; }
@media (max-width: 600px) {
  body { padding: 8px 10px 32px; }
  h1 { font-size: 21px; }
  table, table.glance { font-size: 13px; }
  table.glance th, table.glance td { padding: 4px 6px; }
  table.facts th { min-width: 6em; padding-right: 10px; }
}
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  nav { display: none; }
  h2 { margin-top: 18px; }
  h2, h3, h4 { break-after: avoid; page-break-after: avoid; break-inside: avoid; }
  div.table-wrap { overflow: visible; }
  thead { display: table-header-group; }
  tr, img.figure, p.warning { break-inside: avoid; page-break-inside: avoid; }
  table, table.stats td.num { font-size: 9pt; }
  table.worst td, table.criteria td { font-size: 8pt; }
  div.side-by-side { display: block; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

}  // namespace

std::string buildReportPage(const ReportData& d, const SrgbPreview& preview) {
    const std::string name =
        d.summary.description.empty() ? fileName(d.profilePath) : d.summary.description;
    std::string html =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\" />\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src "
        "data:; style-src 'unsafe-inline'\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
        "<title>Profile report: " +
        escapeHtml(name) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    html += "<h1>Profile report: " + escapeHtml(name) + "</h1>\n";
    html += "<p class=\"lead\">What the printer profile <code>" +
            escapeHtml(fileName(d.profilePath)) +
            "</code> is worth: how closely it reproduces the measured chart, how large a range "
            "of colours it reaches, and how it lays ink down the grey axis.</p>\n";
    html +=
        "<nav><a href=\"#summary\">1. Summary</a><a href=\"#accuracy\">2. Accuracy</a>"
        "<a href=\"#gamut\">3. Gamut</a><a href=\"#separation\">4. Separation</a></nav>\n";
    html += glanceSection(d);
    html += summarySection(d);
    html += accuracySection(d, preview);
    html += gamutSection(d);
    html += separationSection(d);
    html +=
        "<p class=\"note\">Made by profilereport; every colour was computed with Little CMS "
        "from the profile's own tables.</p>\n</body>\n</html>\n";
    return html;
}

}  // namespace profilereport
