// The final profile writer of stages 3, 4 and 123.
#include "profiles/final_profile_writer.h"

#include "base/clut_pipeline.h"
#include "base/clut_table.h"
#include "base/context_counter.h"
#include "base/curve_stages.h"
#include "base/device_code.h"
#include "base/private_tags.h"
#include "base/profile_header.h"
#include "base/profile_params.h"
#include "base/save_profile.h"
#include "base/separation_params.h"
#include "contrast_table.h"
#include "profiles/builder_job.h"
#include "separation/three_to_four_transform.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

namespace {

struct FinalSources {
    const InverseTables& inverse;
    const A2bGrids& grids;
    const cmsCIEXYZ& white;
    const ThreeToFourTransform& transform;
    bool inkAxes;  // grids indexed by ink amount rather than device value
};

bool sameShape(const Grid4D& a, const Grid4D& b) {
    return !a.failed() && !b.failed() && a.nx() == b.nx() && a.ny() == b.ny() && a.nz() == b.nz() &&
           a.nw() == b.nw() && a.channels() >= 3 && b.channels() >= 3;
}

bool sameShape(const Grid3D& a, const Grid3D& b, int32_t channels) {
    return !a.failed() && !b.failed() && a.nx() == b.nx() && a.ny() == b.ny() && a.nz() == b.nz() &&
           b.channels() >= channels;
}

void encodeLab(const Grid4D& grid, int32_t i, int32_t j, int32_t k, int32_t l, uint16_t* out) {
    const cmsCIELab lab = {grid.get(i, j, k, l, 0), grid.get(i, j, k, l, 1),
                           grid.get(i, j, k, l, 2)};
    cmsFloat2LabEncoded(out, &lab);
}

bool writeA2bTables(cmsHPROFILE profile, cmsContext id, bool isRgb, const FinalSources& sources) {
    const A2bGrids& grids = sources.grids;
    if (!sameShape(grids.a2b1, grids.a2b0) || !sameShape(grids.a2b1, grids.a2b2)) {
        return false;
    }
    const int32_t inputs = isRgb ? 3 : 4;
    const int32_t sizes[4] = {grids.a2b1.nx(), grids.a2b1.ny(), grids.a2b1.nz(), grids.a2b1.nw()};
    ClutTable cluts[3];
    for (ClutTable& clut : cluts) {
        if (!clut.setGrid(inputs, 3, sizes)) {
            return false;
        }
    }
    const Grid4D* sourceGrids[3] = {&grids.a2b0, &grids.a2b1, &grids.a2b2};
    const int32_t nw = isRgb ? 1 : sizes[3];
    for (int32_t i = 0; i < sizes[0]; ++i) {
        for (int32_t j = 0; j < sizes[1]; ++j) {
            for (int32_t k = 0; k < sizes[2]; ++k) {
                for (int32_t l = 0; l < nw; ++l) {
                    // An RGB device value v is ink 1 - v: the reversed node on ink axes.
                    const bool flip = isRgb && sources.inkAxes;
                    const int32_t gi = flip ? sizes[0] - 1 - i : i;
                    const int32_t gj = flip ? sizes[1] - 1 - j : j;
                    const int32_t gk = flip ? sizes[2] - 1 - k : k;
                    for (int t = 0; t < 3; ++t) {
                        const std::size_t at =
                            isRgb ? cluts[t].index3(i, j, k, 0) : cluts[t].index4(i, j, k, l, 0);
                        encodeLab(*sourceGrids[t], gi, gj, gk, l, cluts[t].table() + at);
                    }
                }
            }
        }
    }
    static const cmsCIELab kWhite = {100.0, 0.0, 0.0};
    const cmsTagSignature tags[3] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag};
    for (int t = 0; t < 3; ++t) {
        const std::size_t white = isRgb
                                      ? cluts[t].index3(sizes[0] - 1, sizes[1] - 1, sizes[2] - 1, 0)
                                      : cluts[t].index4(0, 0, 0, 0, 0);
        cmsFloat2LabEncoded(cluts[t].table() + white, &kWhite);
        const PipelineHandle lut = curvesClutCurves(id, identityCurves(inputs),
                                                    clutStage(id, cluts[t]), identityCurves(3));
        if (!lut || !cmsWriteTag(profile, tags[t], lut.get())) {
            return false;
        }
    }
    return true;
}

bool writeB2aTables(cmsHPROFILE profile, cmsContext id, const BuilderJob& job,
                    const FinalSources& sources) {
    const InverseTables& inverse = sources.inverse;
    if (!sameShape(inverse.raw, inverse.raw, 3) ||
        !sameShape(inverse.raw, inverse.compensated, 3) ||
        !sameShape(inverse.raw, inverse.saturated, 3) ||
        !sameShape(inverse.raw, inverse.outside, 1)) {
        return false;
    }
    const bool isRgb = job.isRgb;
    const int32_t outputs = isRgb ? 3 : 4;
    const int32_t sizes[3] = {inverse.raw.nx(), inverse.raw.ny(), inverse.raw.nz()};
    const Grid3D* tables[3] = {&inverse.compensated, &inverse.raw, &inverse.saturated};
    ClutTable cluts[3];
    ClutTable gamut;
    for (ClutTable& clut : cluts) {
        if (!clut.setGrid(3, outputs, sizes)) {
            return false;
        }
    }
    if (!gamut.setGrid(3, 1, sizes)) {
        return false;
    }
    for (int32_t i = 0; i < sizes[0]; ++i) {
        for (int32_t j = 0; j < sizes[1]; ++j) {
            for (int32_t k = 0; k < sizes[2]; ++k) {
                for (int t = 0; t < 3; ++t) {
                    const Grid3D& table = *tables[t];
                    const InkValues ink = sources.transform.evaluateTransform(
                        table.get(i, j, k, 0), table.get(i, j, k, 1), table.get(i, j, k, 2));
                    uint16_t* node = cluts[t].table() + cluts[t].index3(i, j, k, 0);
                    for (int32_t o = 0; o < outputs; ++o) {
                        const uint16_t v = encodeDevice(ink[static_cast<std::size_t>(o)]);
                        node[o] = isRgb ? static_cast<uint16_t>(65535 - v) : v;
                    }
                }
                gamut.table()[gamut.index3(i, j, k, 0)] =
                    encodeDevice(inverse.outside.get(i, j, k, 0));
            }
        }
    }
    // Paper white prints no ink whatever the inversion found there.
    const uint16_t noInk = isRgb ? 65535 : 0;
    for (ClutTable& clut : cluts) {
        uint16_t* node =
            clut.table() + clut.index3(sizes[0] - 1, (sizes[1] - 1) / 2, (sizes[2] - 1) / 2, 0);
        for (int32_t o = 0; o < outputs; ++o) {
            node[o] = noInk;
        }
    }
    StageHandle inputCurves[3] = {job.profileParams.contrast > 0
                                      ? shadowCurvesFrom([contrast = contrastCurve()](double x) {
                                            return contrast.evaluate(x);
                                        })
                                      : shadowCurves(),
                                  labIdentityCurves(), shadowCurves()};
    const cmsTagSignature tags[3] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    for (int t = 0; t < 3; ++t) {
        const PipelineHandle lut = curvesClutCurves(
            id, std::move(inputCurves[t]), clutStage(id, cluts[t]), identityCurves(outputs));
        if (!lut || !cmsWriteTag(profile, tags[t], lut.get())) {
            return false;
        }
    }
    const PipelineHandle gamutLut =
        curvesClutCurves(id, labIdentityCurves(), clutStage(id, gamut), identityCurves(1));
    return gamutLut && cmsWriteTag(profile, cmsSigGamutTag, gamutLut.get());
}

// Everything but the save; null on the first failure.
ProfileHandle buildFinalProfile(const BuilderJob& job, const FinalSources& sources) {
    const cmsContext id = contextCounter();
    ProfileHandle profile = startOutputProfile(id, job.isRgb ? cmsSigRgbData : cmsSigCmykData,
                                               INTENT_PERCEPTUAL, job.outputName);
    if (!profile || !cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, &sources.white) ||
        !writeA2bTables(profile.get(), id, job.isRgb, sources) ||
        !writeB2aTables(profile.get(), id, job, sources) ||
        !writeTextTag(profile.get(), kProfileParamsTag, job.profileParams.formatProfileParams()) ||
        !writeTextTag(profile.get(), kSeparationParamsTag,
                      job.separationParams.formatSeparationParams())) {
        return nullptr;
    }
    return profile;
}

// Stages 3 and 4: the white of the stage-2 profile and the separation file.
ProfileHandle buildFromStageFiles(const BuilderJob& job, const InverseTables& inverse,
                                  const A2bGrids& grids) {
    if (job.profile == nullptr) {
        return nullptr;
    }
    const auto* white =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(job.profile, cmsSigMediaWhitePointTag));
    if (white == nullptr) {
        return nullptr;
    }
    // The tag belongs to the stage-2 profile; keep a copy of its value.
    const cmsCIEXYZ whiteCopy = *white;
    ThreeToFourTransform transform;
    if (!transform.loadTransformFile(job.tmpPath + job.outputName + ".3x4.icm")) {
        return nullptr;
    }
    return buildFinalProfile(job, FinalSources{inverse, grids, whiteCopy, transform, false});
}

std::string finalProfilePath(const BuilderJob& job) {
    return job.outputPath + job.outputName;
}

}  // namespace

files::WriteResult writeFinalProfile(const BuilderJob& job, const InverseTables& inverse,
                                     const A2bGrids& grids) {
    const ProfileHandle profile = buildFromStageFiles(job, inverse, grids);
    return saveProfile(profile.get(), finalProfilePath(job));
}

files::WriteResult writeFinalProfileStage123(const BuilderJob& job, const InverseTables& inverse,
                                             const A2bGrids& grids, const cmsCIEXYZ& white,
                                             const ThreeToFourTransform& transform) {
    const ProfileHandle profile =
        buildFinalProfile(job, FinalSources{inverse, grids, white, transform, true});
    return saveProfile(profile.get(), finalProfilePath(job));
}

ProfileHandle writeFinalProfileStage4(const BuilderJob& job, const InverseTables& inverse,
                                      const A2bGrids& grids, files::WriteResult& saved) {
    ProfileHandle profile = buildFromStageFiles(job, inverse, grids);
    saved = saveProfile(profile.get(), finalProfilePath(job));
    if (!saved) {
        return nullptr;
    }
    return profile;
}

}  // namespace gamutforge
