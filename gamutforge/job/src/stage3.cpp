// Stages 3 and 4: the inverse and A2B tables, the final profile and, in stage 4, the MC profile.
#include <cstdio>

#include "base/input_file.h"
#include "profiles/a2b_tables.h"
#include "profiles/b2a_input_table.h"
#include "profiles/builder_job.h"
#include "profiles/final_profile_writer.h"
#include "profiles/mc_profile_writer.h"
#include "separation/inverse_table.h"
#include "stage_runner.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

// Steps shared by stages 3 and 4: everything up to the final profile's tables.
struct FinalTables {
    Grid3D b2aInput;
    InverseTable inverse;
    Grid4D a2b0;
    Grid4D a2b1;
    Grid4D a2b2;

    InverseTables inverseTables() const { return inverseTablesOf(inverse); }
    A2bGrids a2bGrids() const { return {a2b0, a2b1, a2b2}; }
};

bool StageRunner::buildFinalTables(FinalTables& tables) {
    checkInputs(3);
    if (input_.kind != InputKind::Profile) {
        return false;
    }
    const auto* wtpt =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(input_.profile.get(), cmsSigMediaWhitePointTag));
    if (wtpt == nullptr) {
        return fail(JobResult::WhitePointMissing);
    }
    const ColourTriple white = {wtpt->X, wtpt->Y, wtpt->Z};
    const BuilderJob builder = builderJob();
    if (!loadB2aInputTable(builder, input_.profile.get(), tables.b2aInput)) {
        return fail(JobResult::LoadB2aInputTable);
    }
    const int32_t errorCode =
        tables.inverse.build(tables.b2aInput, white, *input_.profileParams, stdout);
    if (errorCode != 0) {
        return failInverse(errorCode);
    }
    if (!makeA2B1Table(builder, tables.a2b1)) {
        return fail(JobResult::MakeA2B1Table);
    }
    if (!makeScaledA2BTables(tables.inverse, tables.a2b1, tables.a2b0, tables.a2b2)) {
        return fail(JobResult::MakeScaledA2BTables);
    }
    return true;
}

void StageRunner::runStage3() {
    auto tables = std::make_unique<FinalTables>();
    if (buildFinalTables(*tables)) {
        saved(writeFinalProfile(builderJob(), tables->inverseTables(), tables->a2bGrids()),
              JobResult::SaveFinalProfile);
    }
    input_.profile.reset();
}

// The MC profile is an extra on request: the final profile stands whether or
// not it can be made, so its outcome does not change the job's result.
void StageRunner::runStage4() {
    auto tables = std::make_unique<FinalTables>();
    if (!buildFinalTables(*tables)) {
        input_.profile.reset();
        return;
    }
    files::WriteResult write;
    const ProfileHandle finalProfile =
        writeFinalProfileStage4(builderJob(), tables->inverseTables(), tables->a2bGrids(), write);
    if (!saved(write, JobResult::SaveFinalProfile)) {
        input_.profile.reset();
        return;
    }
    const ProfileHandle mcInput = openProfileFile(job_.inputMcPath + job_.inputMcName).profile;
    const ProfileHandle link = openProfileFile(job_.inputLinkPath + job_.inputLinkName).profile;
    if (mcInput && link) {
        writeMcProfile(builderJob(), mcInput.get(), link.get(), finalProfile.get());
    }
    input_.profile.reset();
}

}  // namespace gamutforge
