// The most ink any node of a CMYK profile's B2A tables asks for.
#include "b2a_node_ink.h"

#include "clut_nodes.h"

namespace profilereport {

namespace {

// Four channels rounded to 16 bits stay within this of their true sum.
constexpr double kRoundingPercent = 0.01;

}  // namespace

std::vector<NodeInk> highestNodeInk(const OutputProfile& profile, double limit) {
    std::vector<NodeInk> result;
    const std::pair<cmsTagSignature, const char*> tags[] = {
        {cmsSigBToA0Tag, "B2A0"}, {cmsSigBToA1Tag, "B2A1"}, {cmsSigBToA2Tag, "B2A2"}};
    for (const auto& [tag, name] : tags) {
        ClutNodes nodes;
        if (!readClutNodes(profile.handle.get(), tag, nodes) || nodes.outputs != 4) {
            continue;
        }
        NodeInk entry;
        entry.tag = name;
        entry.maxTotal = -1.0;
        for (std::size_t n = 0; n + 4 <= nodes.values.size(); n += 4) {
            double total = 0.0;
            for (int k = 0; k < 4; ++k) {
                total += nodes.values[n + k] * 100.0;
            }
            if (limit > 0.0 && total > limit + kRoundingPercent) {
                ++entry.nodesOverLimit;
            }
            if (total > entry.maxTotal) {
                entry.maxTotal = total;
                for (int k = 0; k < 4; ++k) {
                    entry.inks[k] = nodes.values[n + k] * 100.0;
                }
            }
        }
        result.push_back(entry);
    }
    return result;
}

}  // namespace profilereport
