// Small pieces of markup the page's sections share.
#pragma once

#include <lcms2.h>

#include <string>

#include "ink_limit.h"

namespace profilereport {

// Small pieces of markup the sections share. Every text argument is plain
// text and is escaped here; nothing here takes markup from outside.

// An <img> showing an SVG document inline as a data URI, `width` CSS pixels
// wide (scaled down on narrow screens), with `alt` for readers without
// pictures. Empty `svg` gives a note that the figure could not be drawn.
std::string figureImage(const std::string& id, const std::string& svg, const std::string& alt);

// A table cell with a number shown to `decimals` places; `key` names it for
// programs reading the page (data-stat), with the full value in data-value.
std::string statCell(const std::string& key, double value, int decimals);

// "L* 95.0  a* 0.0  b* -2.0"
std::string labText(const cmsCIELab& lab);

// The last component of a path.
std::string fileName(const std::string& path);

// The file name of a profile with its description when that says more.
std::string profileLabel(const std::string& path, const std::string& description);

// <tr><th>label</th><td>value</td></tr> with both escaped.
std::string row(const std::string& label, const std::string& value);

// A table inside a box that scrolls sideways when the table cannot wrap
// narrow enough, so that the page itself never does.
std::string scrollingTable(const std::string& tableHtml);

// A yellow box with plain text, escaped here.
std::string warningBox(const std::string& text);

// The ink limit and where it comes from, in words ("392 %, gamutforge's own
// estimate ..."); "none" when there is none.
std::string inkLimitWords(const InkLimit& limit);

}  // namespace profilereport
