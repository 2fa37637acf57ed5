// Profile bytes as profilereport opens them: checked against their own
// header and tag directory, decoded from memory, their header and tags read,
// and for a CMYK printer the B2A nodes, the ink limit and the grey axis.
// What must hold: a refusal always says why, and what is read is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "b2a_node_ink.h"
#include "icc_summary.h"
#include "ink_limit.h"
#include "lcms_session.h"
#include "neutral_axis.h"
#include "output_profile.h"

using namespace profilereport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LcmsSession session;
    OutputProfile profile;
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!openOutputProfileBytes(session, bytes, "input", "profile", profile, error)) {
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const IccSummary summary = readIccSummary(profile);
    if (profile.kind != PrinterKind::Cmyk) {
        return 0;
    }
    std::vector<NodeInk> nodes = highestNodeInk(profile, 0.0);
    const InkLimit limit = findInkLimit(profile, summary, nodes);
    if (!std::isfinite(limit.percent) || limit.percent < 0.0) {
        __builtin_trap();
    }
    NeutralAxis axis;
    if (computeNeutralAxis(profile, axis, error)) {
        findInkReversals(axis, 0);
    }
    return 0;
}
