// Reading the colour lookup table of an A2B or B2A tag node by node.
#pragma once

#include <lcms2.h>

#include <vector>

namespace profilereport {

// The colour lookup table inside an A2B or B2A tag, read node by node.
struct ClutNodes {
    std::vector<int> gridPoints;  // nodes per input axis, first axis first
    int outputs = 0;              // channels after the stages that follow the table
    std::vector<float> values;    // node after node (last axis fastest), 0..1
};

// The first table stage of the pipeline in `tag` (of type lut8, lut16,
// lutAtoB or lutBtoA). Every node is passed through the stages after the
// table (the output curves), so `values` are what the tag gives at the nodes.
// False when the tag is missing or holds no table. Without `withValues` only
// the grid is read.
bool readClutNodes(cmsHPROFILE profile, cmsTagSignature tag, ClutNodes& nodes,
                   bool withValues = true);

}  // namespace profilereport
