#include "characterisation/profile_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/lcms_handles.h"
#include "base/profile_params.h"

namespace gamutforge {

namespace {

constexpr const char* kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr const char* kRgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

ProfileParams withResolution(int32_t value) {
    ProfileParams params;
    params.a2bResolution = value;
    return params;
}

// An independent path to the same colours: lcms2's optimised transform.
void referenceLab(cmsHPROFILE profile, cmsUInt32Number format, const double* device,
                  cmsCIELab& lab) {
    const ProfileHandle labProfile(cmsCreateLab4Profile(nullptr));
    const TransformHandle transform(cmsCreateTransform(
        profile, format, labProfile.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    ASSERT_TRUE(transform);
    cmsDoTransform(transform.get(), device, &lab, 1);
}

TEST(ProfileModel, SamplesACmykProfileAtInkAmounts) {
    const ProfileHandle profile(cmsOpenProfileFromFile(kCmykProfile, "r"));
    ASSERT_TRUE(profile);
    const ProfileParams params = withResolution(5);
    ProfileModel model(profile.get(), params);
    ASSERT_TRUE(model.valid());
    EXPECT_FALSE(model.isRgb());
    const Grid4D& table = model.labTable();
    ASSERT_EQ(table.nx(), 5);
    ASSERT_EQ(table.nw(), 5);

    const auto* wtpt =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
    EXPECT_DOUBLE_EQ(model.paperWhiteXyz().Y, wtpt->Y);

    struct Node {
        int i, j, l, k;
    };
    for (const Node& n : {Node{0, 0, 0, 0}, Node{4, 0, 0, 0}, Node{1, 2, 3, 4}, Node{4, 4, 4, 4}}) {
        const double cmyk[4] = {25.0 * n.i, 25.0 * n.j, 25.0 * n.l, 25.0 * n.k};
        cmsCIELab expected;
        referenceLab(profile.get(), TYPE_CMYK_DBL, cmyk, expected);
        EXPECT_NEAR(table.get(n.i, n.j, n.l, n.k, 0), expected.L, 0.05);
        EXPECT_NEAR(table.get(n.i, n.j, n.l, n.k, 1), expected.a, 0.05);
        EXPECT_NEAR(table.get(n.i, n.j, n.l, n.k, 2), expected.b, 0.05);
    }
    // Relative colorimetry: paper is the white of the Lab space.
    EXPECT_NEAR(table.get(0, 0, 0, 0, 0), 100.0, 0.5);
    EXPECT_LT(table.get(4, 4, 4, 4, 0), 30.0);
}

TEST(ProfileModel, RgbAxesAreInvertedAndBothBlackPlanesEqual) {
    const ProfileHandle profile(cmsOpenProfileFromFile(kRgbProfile, "r"));
    ASSERT_TRUE(profile);
    const ProfileParams params = withResolution(0);
    ProfileModel model(profile.get(), params);
    ASSERT_TRUE(model.valid());
    EXPECT_TRUE(model.isRgb());
    const Grid4D& table = model.labTable();
    ASSERT_EQ(table.nx(), 17);
    ASSERT_EQ(table.nw(), 2);
    EXPECT_NEAR(table.get(0, 0, 0, 0, 0), 100.0, 0.01);
    EXPECT_NEAR(table.get(0, 0, 0, 0, 1), 0.0, 0.05);
    EXPECT_NEAR(table.get(16, 16, 16, 0, 0), 0.0, 0.01);
    for (int i = 0; i < 17; i += 4) {
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(table.get(i, 16 - i, i / 2, 0, ch), table.get(i, 16 - i, i / 2, 1, ch));
        }
    }
    // Full first ink = no red: cyan.
    const double rgb[3] = {0.0, 1.0, 1.0};
    cmsCIELab cyan;
    referenceLab(profile.get(), TYPE_RGB_DBL, rgb, cyan);
    EXPECT_NEAR(table.get(16, 0, 0, 1, 1), cyan.a, 0.05);
    EXPECT_LT(table.get(16, 0, 0, 1, 1), -20.0);
}

TEST(ProfileModel, ProfilesItCannotSampleGiveAnInvalidModel) {
    const ProfileParams params = withResolution(5);
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    EXPECT_FALSE(ProfileModel(lab.get(), params).valid());

    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    const ProfileHandle gray(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    ASSERT_TRUE(gray);
    EXPECT_FALSE(ProfileModel(gray.get(), params).valid());

    // An RGB profile without a media white point.
    const ProfileHandle placeholder(cmsCreateProfilePlaceholder(nullptr));
    cmsSetColorSpace(placeholder.get(), cmsSigRgbData);
    EXPECT_FALSE(ProfileModel(placeholder.get(), params).valid());
    EXPECT_FALSE(ProfileModel(nullptr, params).valid());
}

}  // namespace

}  // namespace gamutforge
