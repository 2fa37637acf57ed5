#include <cstdio>

#include "job/profile_job.h"
#include "profiles/a2b_tables.h"
#include "profiles/b2a_input_table.h"
#include "profiles/builder_job.h"
#include "profiles/final_profile_writer.h"
#include "profiles/mc_profile_writer.h"
#include "separation/inverse_table.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

bool ProfileJob::failInverse(int32_t errorCode) {
    switch (errorCode) {
        case 2:
            return fail(3002, "_stage3_handler: b2a constructor ERROCODE 2.");
        case 3:
            return fail(3003, "_stage3_handler: b2a constructor ERROCODE 3.");
        case 4:
            return fail(3004, "_stage3_handler: b2a constructor ERROCODE 4.");
        default:
            return fail(3000 + errorCode, "_stage3_handler: b2a constructor UNDEFINED ERRORCODE.");
    }
}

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

bool ProfileJob::buildFinalTables(FinalTables& tables) {
    checkInputs(3);
    if (inputKind != InputKind::Profile) {
        return false;
    }
    const auto* wtpt =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
    if (wtpt == nullptr) {
        return fail(302, "_stage3_handler: media white point missing.");
    }
    const ColourTriple white = {wtpt->X, wtpt->Y, wtpt->Z};
    const BuilderJob builder = builderJob();
    if (!loadB2aInputTable(builder, profile.get(), tables.b2aInput)) {
        return fail(301, "_stage3_handler: load b2a input table.");
    }
    const int32_t errorCode = tables.inverse.build(tables.b2aInput, white, *profileParams, stdout);
    if (errorCode != 0) {
        return failInverse(errorCode);
    }
    if (!makeA2B1Table(builder, tables.a2b1)) {
        return fail(303, "_stage3_handler: make_A2B1_stage3.");
    }
    if (!makeScaledA2BTables(tables.inverse, tables.a2b1, tables.a2b0, tables.a2b2)) {
        return fail(304, "_stage3_handler: make_A2B02_stage3.");
    }
    return true;
}

void ProfileJob::runStage3() {
    auto tables = std::make_unique<FinalTables>();
    if (buildFinalTables(*tables) &&
        !writeFinalProfile(builderJob(), tables->inverseTables(), tables->a2bGrids())) {
        fail(305, "_stage3_handler: save_profile.");
    }
    profile.reset();
}

// The MC profile is an extra on request: the final profile stands whether or
// not it can be made, so its outcome does not change the job's result.
void ProfileJob::runStage4() {
    auto tables = std::make_unique<FinalTables>();
    if (!buildFinalTables(*tables)) {
        profile.reset();
        return;
    }
    const ProfileHandle finalProfile =
        writeFinalProfileStage4(builderJob(), tables->inverseTables(), tables->a2bGrids());
    if (!finalProfile) {
        fail(305, "_stage3_handler: save_profile.");
        profile.reset();
        return;
    }
    const ProfileHandle mcInput(cmsOpenProfileFromFile((inputMcPath + inputMcName).c_str(), "r"));
    const ProfileHandle link(cmsOpenProfileFromFile((inputLinkPath + inputLinkName).c_str(), "r"));
    if (mcInput && link) {
        writeMcProfile(builderJob(), mcInput.get(), link.get(), finalProfile.get());
    }
    profile.reset();
}
