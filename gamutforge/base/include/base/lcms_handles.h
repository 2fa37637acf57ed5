// Owners of lcms2 objects (profiles, stages, pipelines, texts, transforms).
#pragma once

#include <lcms2.h>

#include <memory>

namespace gamutforge {

// Owners for lcms2 objects: each is released with its own lcms2 call.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(static_cast<cmsHPROFILE>(profile)); }
};
struct StageFreer {
    void operator()(cmsStage* stage) const { cmsStageFree(stage); }
};
struct PipelineFreer {
    void operator()(cmsPipeline* pipeline) const { cmsPipelineFree(pipeline); }
};
struct MluFreer {
    void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};
struct TransformDeleter {
    void operator()(void* transform) const {
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
    }
};

using ProfileHandle = std::unique_ptr<void, ProfileCloser>;
using StageHandle = std::unique_ptr<cmsStage, StageFreer>;
using PipelineHandle = std::unique_ptr<cmsPipeline, PipelineFreer>;
using MluHandle = std::unique_ptr<cmsMLU, MluFreer>;
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

}  // namespace gamutforge
