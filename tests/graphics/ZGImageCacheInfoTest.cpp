/*
 * Checks how a cache's image quality and image scale combine into its effective factor, and when a
 * change is reported. CountingCache counts the calls of the change hook, so each test can compare
 * the setters' results with the notifications sent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/images/ZGImageCacheInfo.h"
#include "graphics/low/ZGDisplayScale.h"

namespace {

// A cache that counts the changes it hears of.
class CountingCache : public ZGImageCacheInfo {
public:
    using ZGImageCacheInfo::ZGImageCacheInfo;
    // Mutable because the hook that counts is const, as are the setters that lead to it.
    mutable int changes = 0;

protected:
    void ImageCacheInfoChanged() const override { ++changes; }
};

TEST(ImageCacheInfo, StartsAtScaleOneWithTheFactorOfItsQualityAndTheDisplayScale) {
    struct Case {
        ZGImageQuality quality;
        double factor;
    };
    // Only kZGImageQualityHigh2 doubles the factor, and an unknown quality such as 7 counts as 1.
    // The display scale of 2 does not enter the factor.
    const Case cases[] = {{kZGImageQualityDefault, 1},
                          {kZGImageQualityLow, 1},
                          {kZGImageQualityHigh, 1},
                          {kZGImageQualityHigh2, 2},
                          {7, 1}};
    const double savedScale = gZGDisplayScale;
    gZGDisplayScale = 2.0;
    for (const Case& c : cases) {
        const CountingCache cache(c.quality);
        EXPECT_EQ(cache.GetImageQuality(), c.quality);
        EXPECT_EQ(cache.GetImageScale(), 1.0);
        EXPECT_EQ(cache.GetEffectiveFactor(), c.factor) << c.quality;
        EXPECT_EQ(cache.GetDisplayScale(), 2.0);
        EXPECT_EQ(cache.changes, 0);
    }
    gZGDisplayScale = savedScale;
}

TEST(ImageCacheInfo, ScalesAreLimitedAndOnlyRealChangesAreTold) {
    struct Step {
        double asked;
        bool changed;
        double scale;
    };
    // Scales are held within 0.125 to 8, and the limited value is what gets compared: after 20 has
    // become 8, asking for 9 changes nothing. NaN falls to the lower limit.
    const Step steps[] = {{20, true, 8},      {9, false, 8},     {8, false, 8},
                          {0.5, true, 0.5},   {0.5, false, 0.5}, {0.125, true, 0.125},
                          {-3, false, 0.125}, {2, true, 2},      {NAN, true, 0.125},
                          {INFINITY, true, 8}};
    const CountingCache cache(kZGImageQualityHigh2);
    int changes = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.asked);
        EXPECT_EQ(cache.SetImageScale(s.asked), s.changed);
        changes += s.changed;
        EXPECT_EQ(cache.changes, changes);
        EXPECT_EQ(cache.GetImageScale(), s.scale);
        EXPECT_EQ(cache.GetEffectiveFactor(), 2 * s.scale);
    }
}

TEST(ImageCacheInfo, AQualityChangeRecomputesTheFactorWithTheScale) {
    const CountingCache cache(kZGImageQualityLow);
    ASSERT_TRUE(cache.SetImageScale(3));
    EXPECT_FALSE(cache.SetImageQuality(kZGImageQualityLow));
    EXPECT_EQ(cache.changes, 1);
    EXPECT_TRUE(cache.SetImageQuality(kZGImageQualityHigh2));
    // 2 · 3 = 6, then 1 · 3 = 3: the scale outlives both quality changes.
    EXPECT_EQ(cache.GetEffectiveFactor(), 6.0);
    EXPECT_TRUE(cache.SetImageQuality(kZGImageQualityHigh));
    EXPECT_EQ(cache.GetEffectiveFactor(), 3.0);
    EXPECT_EQ(cache.changes, 3);
}

}  // namespace
