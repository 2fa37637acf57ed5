#include "transform_file_reader.h"

#include <lcms2_plugin.h>

namespace gamutforge {

namespace {

std::string rawTag(cmsHPROFILE profile, cmsTagSignature tag) {
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    std::string bytes(size, '\0');
    if (size > 0) {
        cmsReadRawTag(profile, tag, bytes.data(), size);
    }
    return bytes;
}

bool readClut(const cmsPipeline* lut, SeparationFile& file) {
    int clutStages = 0;
    for (cmsStage* s = cmsPipelineGetPtrToFirstStage(lut); s != nullptr; s = cmsStageNext(s)) {
        if (cmsStageType(s) != cmsSigCLutElemType) {
            continue;
        }
        ++clutStages;
        const auto* data = static_cast<const _cmsStageCLutData*>(cmsStageData(s));
        if (data->HasFloatValues || data->Params->nInputs != 3 || data->Params->nOutputs != 4) {
            return false;
        }
        file.nodes = data->Params->nSamples[0];
        if (data->Params->nSamples[1] != file.nodes || data->Params->nSamples[2] != file.nodes) {
            return false;
        }
        file.entries.assign(data->Tab.T, data->Tab.T + data->nEntries);
    }
    return clutStages == 1;
}

}  // namespace

bool readSeparationFile(const std::string& path, SeparationFile& file) {
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    if (profile == nullptr) {
        return false;
    }
    file.version = cmsGetProfileVersion(profile);
    file.deviceClass = cmsGetDeviceClass(profile);
    file.colourSpace = cmsGetColorSpace(profile);
    file.pcs = cmsGetPCS(profile);
    file.intent = cmsGetHeaderRenderingIntent(profile);
    char text[256] = {0};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    file.description = text;
    file.deviceKind = rawTag(profile, static_cast<cmsTagSignature>(0x78737063));
    file.params = rawTag(profile, static_cast<cmsTagSignature>(0x6F707A31));
    const auto* lut = static_cast<const cmsPipeline*>(cmsReadTag(profile, cmsSigAToB0Tag));
    const bool ok = lut != nullptr && readClut(lut, file);
    cmsCloseProfile(profile);
    return ok;
}

}  // namespace gamutforge
