// The public tags every generated profile names itself with, and copying a tag between profiles.
#include "base/profile_tags.h"

#include <memory>

#include "base/lcms_handles.h"

namespace gamutforge {

namespace {

constexpr const char* kRightsNotice = "Copyright inkharbor. All rights reserved.";

MluHandle englishText(const std::string& text) {
    MluHandle mlu(cmsMLUalloc(nullptr, 1));
    if (mlu && !cmsMLUsetASCII(mlu.get(), "en", "US", text.c_str())) {
        mlu.reset();
    }
    return mlu;
}

MluHandle plainText(const char* text) {
    MluHandle mlu(cmsMLUalloc(nullptr, 1));
    if (mlu && !cmsMLUsetASCII(mlu.get(), cmsNoLanguage, cmsNoCountry, text)) {
        mlu.reset();
    }
    return mlu;
}

struct SequenceFreer {
    void operator()(cmsSEQ* sequence) const { cmsFreeProfileSequenceDescription(sequence); }
};

}  // namespace

std::string profileDescription(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeNameTags(cmsHPROFILE profile, const std::string& description) {
    const MluHandle desc = englishText(description);
    const MluHandle cprt = englishText(kRightsNotice);
    return desc && cprt && cmsWriteTag(profile, cmsSigProfileDescriptionTag, desc.get()) &&
           cmsWriteTag(profile, cmsSigCopyrightTag, cprt.get());
}

bool writeSequenceTag(cmsHPROFILE profile, const std::string& model) {
    std::unique_ptr<cmsSEQ, SequenceFreer> sequence(cmsAllocProfileSequenceDescription(nullptr, 1));
    if (!sequence) {
        return false;
    }
    cmsPSEQDESC& entry = sequence->seq[0];
    entry.deviceMfg = 0;
    entry.deviceModel = 0;
    entry.attributes = 0;
    entry.technology = static_cast<cmsTechnologySignature>(0);
    // The sequence owns the texts it holds and frees them with itself.
    entry.Manufacturer = plainText("GFRG").release();
    entry.Model = plainText(model.c_str()).release();
    if (entry.Manufacturer == nullptr || entry.Model == nullptr) {
        return false;
    }
    return cmsWriteTag(profile, cmsSigProfileSequenceDescTag, sequence.get());
}

bool copyTag(cmsHPROFILE target, cmsHPROFILE source, cmsTagSignature tag) {
    const void* data = cmsReadTag(source, tag);
    return data != nullptr && cmsWriteTag(target, tag, data);
}

}  // namespace gamutforge
