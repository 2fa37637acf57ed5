#pragma once

#include <lcms2.h>

#include <cstdint>
#include <string>

#include "profiles/lcms_handles.h"

class ClutTable;

// A new output profile ('prtr', PCS 'Lab ', version 4.3) with the given
// colour space and header intent, its name tags and an identity 'chad'; null
// when lcms2 refuses any of it.
ProfileHandle startOutputProfile(cmsContext id, cmsColorSpaceSignature colourSpace,
                                 cmsUInt32Number intent, const std::string& description);

// A 16-bit CLUT stage holding the table's values; null when lcms2 refuses.
StageHandle clutStage(cmsContext id, const ClutTable& table);

// Input curves, CLUT, output curves; null when any part is missing or refused.
PipelineHandle curvesClutCurves(cmsContext id, StageHandle in, StageHandle clut, StageHandle out);

// Writes `lut` as `tag` and makes `link1` and `link2` links to it.
bool writeLinkedLut(cmsHPROFILE profile, const cmsPipeline* lut, cmsTagSignature tag,
                    cmsTagSignature link1, cmsTagSignature link2);

// Copies a tag lcms2 knows how to read from `source` to `target`; false when
// the source has no such tag.
bool copyTag(cmsHPROFILE target, cmsHPROFILE source, cmsTagSignature tag);

// A device value in 0..1 as a CLUT entry: floor(v * 65535 + 0.5), with
// values outside 0..1 held at the ends.
uint16_t encodeDevice(double v);
