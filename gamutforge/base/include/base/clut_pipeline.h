// The one way a profile table is built: input curves, a 16-bit CLUT, output curves.
#pragma once

#include <lcms2.h>

#include "base/lcms_handles.h"

namespace gamutforge {

class ClutTable;

// A 16-bit CLUT stage holding the table's values; null when lcms2 refuses.
StageHandle clutStage(cmsContext id, const ClutTable& table);

// Input curves, CLUT, output curves; null when any part is missing or refused.
PipelineHandle curvesClutCurves(cmsContext id, StageHandle in, StageHandle clut, StageHandle out);

// Writes `lut` as `tag` and makes `link1` and `link2` links to it, so that
// the three intents share one table.
bool writeLinkedLut(cmsHPROFILE profile, const cmsPipeline* lut, cmsTagSignature tag,
                    cmsTagSignature link1, cmsTagSignature link2);

}  // namespace gamutforge
