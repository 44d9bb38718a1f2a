/*
 * Checks the sample kernels for gain, mixing, noise, peak level, comparison and interleaving, and
 * the 16-bit minimum and maximum summaries of samples. The typed tests run once for float and once
 * for double, on short inputs whose results can be worked out by hand. Where a kernel must leave
 * samples alone, or copy them as they are, the bytes are compared instead of the values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kernel/system/ZKSys.h"
#include "sound/signal/WKSampleMinimax.h"
#include "sound/signal/WKSig.h"

namespace {

template <class T>
class WKSigKernels : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(WKSigKernels, SampleTypes);

// Compares bytes, so 0 and −0 differ here although == calls them equal. This catches a kernel that
// rewrites samples it should leave alone.
template <class T>
bool BitIdentical(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TYPED_TEST(WKSigKernels, ConstantGainTreatsNearZeroAsZeroAndNearUnityAsUnity) {
    using T = TypeParam;
    const std::vector<T> source = {T(0.3), T(-0.7), T(0.123456789)};
    std::vector<T> v = source;
    WKSig::ApplyGain(v.data(), v.size(), 0.0000005);
    EXPECT_EQ(v, std::vector<T>(3, T(0)));
    v = source;
    // 1.0000005 is distinct from 1 in float as well as in double, so a real multiplication could
    // change the low bits. The gain has to be recognised as unity and skipped.
    WKSig::ApplyGain(v.data(), v.size(), 1.0000005);
    EXPECT_TRUE(BitIdentical(v, source));
    v = source;
    WKSig::ApplyGain(v.data(), v.size(), 0.5);
    EXPECT_EQ(v, (std::vector<T>{T(0.15), T(-0.35), source[2] * T(0.5)}));
}

TYPED_TEST(WKSigKernels, RampStopsOneStepShortOfItsEnd) {
    using T = TypeParam;
    std::vector<T> v(4, T(1));
    // Frame i gets start + i · (end − start) / n, here 0, 0.25, 0.5 and 0.75. A following block
    // that starts at gain 1 then carries the ramp on without repeating a value.
    WKSig::ApplyGain(v.data(), v.size(), 0.0, 1.0);
    EXPECT_EQ(v, (std::vector<T>{T(0), T(0.25), T(0.5), T(0.75)}));

    // Narrower than the epsilon: the constant gain of its start.
    v.assign(4, T(1));
    WKSig::ApplyGain(v.data(), v.size(), 0.5, 0.5000001);
    EXPECT_EQ(v, std::vector<T>(4, T(0.5)));

    // Both ends unity: untouched.
    const std::vector<T> source = {T(0.1), T(0.2)};
    v = source;
    WKSig::ApplyGain(v.data(), v.size(), 1.0000001, 0.9999995);
    EXPECT_TRUE(BitIdentical(v, source));
}

TYPED_TEST(WKSigKernels, CopiesAndMixesWithGain) {
    using T = TypeParam;
    const std::vector<T> s = {T(0.1), T(0.2), T(-0.4)};
    std::vector<T> d(3, T(9));
    WKSig::CopyWithGain(d.data(), s.data(), 3, 0.0000001);
    EXPECT_EQ(d, std::vector<T>(3, T(0)));
    WKSig::CopyWithGain(d.data(), s.data(), 3, 1.0);
    EXPECT_TRUE(BitIdentical(d, s));
    WKSig::CopyWithGain(d.data(), s.data(), 3, 2.0);
    EXPECT_EQ(d, (std::vector<T>{T(0.2), T(0.4), T(-0.8)}));

    const std::vector<T> base = {T(1), T(1), T(1)};
    d = base;
    // When mixing, a near-zero gain leaves the destination as it was, whereas CopyWithGain above
    // overwrites it with zeros.
    WKSig::CopyAddWithGain(d.data(), s.data(), 3, 0.0000001);
    EXPECT_TRUE(BitIdentical(d, base));
    WKSig::CopyAddWithGain(d.data(), s.data(), 3, 1.0);
    EXPECT_EQ(d, (std::vector<T>{T(1) + s[0], T(1) + s[1], T(1) + s[2]}));
    d = base;
    WKSig::CopyAddWithGain(d.data(), s.data(), 3, -1.0);
    EXPECT_EQ(d, (std::vector<T>{T(1) + s[0] * T(-1), T(1) + s[1] * T(-1), T(1) + s[2] * T(-1)}));
}

TYPED_TEST(WKSigKernels, NoiseStaysWithinFullScaleAndNonPositiveLevelIsSilence) {
    using T = TypeParam;
    arh::randomInit(7);
    std::vector<T> v(4096);
    WKSig::FillWithNoise(v.data(), v.size(), 3.0);
    T peak = 0;
    WKSig::GetMaxLevel(v.data(), v.size(), &peak);
    EXPECT_LE(peak, T(1));
    EXPECT_GT(peak, T(0.9));  // a full-scale spread, not a constant
    // A NaN level must give silence as well, not a buffer full of NaNs.
    for (double level : {-0.5, 0.0000005, std::numeric_limits<double>::quiet_NaN()}) {
        WKSig::FillWithNoise(v.data(), v.size(), level);
        EXPECT_EQ(v, std::vector<T>(v.size(), T(0))) << level;
    }
}

TYPED_TEST(WKSigKernels, PeakLevelIsTheLargestMagnitude) {
    using T = TypeParam;
    const std::vector<T> s = {T(0.2), T(-0.7), T(0.5)};
    T peak = T(-1);
    WKSig::GetMaxLevel(s.data(), s.size(), &peak);
    EXPECT_EQ(peak, T(0.7));
    // No samples still writes a result: the 0.7 left by the call before must become 0.
    WKSig::GetMaxLevel(s.data(), 0, &peak);
    EXPECT_EQ(peak, T(0));
}

TYPED_TEST(WKSigKernels, NearZeroAndNearEqualFollowTheirTolerance) {
    using T = TypeParam;
    struct Case {
        std::vector<T> a;
        double tolerance;
        bool zero;
    };
    // The limit is inclusive and has to be applied in the sample's own type: 0.001 as a float is
    // slightly larger than 0.001 as a double, so a comparison in double would reject it. A
    // negative tolerance matches nothing, not even 0.
    const Case zeroCases[] = {
        {{T(0), T(-0.0)}, 0.0, true}, {{T(0.001)}, 0.001, true},        {{T(0.001)}, 0.0009, false},
        {{T(0)}, -1.0, false},        {{T(-0.001), T(0)}, 0.001, true}, {{T(1e-30)}, 0.0, false},
    };
    for (const Case& c : zeroCases) {
        EXPECT_EQ(WKSig::IsAlmostZero(c.a.data(), c.a.size(), c.tolerance), c.zero)
            << c.a[0] << " tol " << c.tolerance;
    }
    const T zero = T(0), negZero = T(-0.0);
    // At tolerance 0 the two zeros are told apart by their sign; with a positive tolerance only
    // the size of the difference counts.
    EXPECT_FALSE(WKSig::IsAlmostEqual(&zero, &negZero, 1, 0.0));
    EXPECT_TRUE(WKSig::IsAlmostEqual(&zero, &negZero, 1, 0.000001));
    const std::vector<T> a = {T(1), T(2)}, b = {T(1.25), T(2)};
    EXPECT_TRUE(WKSig::IsAlmostEqual(a.data(), b.data(), 2, 0.25));
    EXPECT_FALSE(WKSig::IsAlmostEqual(a.data(), b.data(), 2, 0.2));
    EXPECT_FALSE(WKSig::IsAlmostEqual(a.data(), b.data(), 2, -1.0));
}

template <class D, class S>
void CheckInterleavingPair() {
    // These values are exact in float and double, so each conversion can be compared for equality.
    // The 7s in column 0 must survive the writing of column 1.
    const S planar[3] = {S(0.5), S(-0.25), S(0.125)};
    D frames[6];
    for (D& f : frames) f = D(7);
    WKSig::CopyCastInterleave(frames, planar, 1, 2, 3);
    const D expected[6] = {D(7), D(0.5), D(7), D(-0.25), D(7), D(0.125)};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(frames[k], expected[k]) << k;

    D back[3] = {D(9), D(9), D(9)};
    WKSig::CopyCastDeinterleave(back, expected, 1, 2, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back[k], D(planar[k])) << k;

    // A channel index outside the frame writes nothing.
    WKSig::CopyCastInterleave(frames, planar, 2, 2, 3);
    WKSig::CopyCastDeinterleave(back, expected, 2, 2, 3);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(frames[k], expected[k]) << k;
    // One channel: a consecutive copy.
    D mono[3];
    WKSig::CopyCastInterleave(mono, planar, 0, 1, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mono[k], D(planar[k])) << k;
}

TEST(WKSigInterleave, WritesOnlyItsColumnForEveryTypePair) {
    CheckInterleavingPair<float, float>();
    CheckInterleavingPair<float, double>();
    CheckInterleavingPair<double, float>();
    CheckInterleavingPair<double, double>();
}

TEST(WKSigInterleave, DoubleToFloatRoundsToNearest) {
    // Floats just above 1 are 2^-23 apart, which is 4 · 2^-25. The value lies three quarters of
    // the way up, so rounding gives 1 + 2^-23 where truncation would give 1.
    const double s = 1.0 + 3.0 * std::ldexp(1.0, -25);  // between two floats, nearer the upper
    float d = 0;
    WKSig::CopyCastDeinterleave(&d, &s, 0, 1, 1);
    EXPECT_EQ(d, 1.0f + std::ldexp(1.0f, -23));
}

TEST(WKSampleMinimax, PacksClampedSixteenBitEnds) {
    struct Case {
        std::vector<double> samples;
        int16_t min, max;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Samples are limited to ±1, scaled by 32767 and cut towards zero: 0.5 gives 16383.5, stored
    // as 16383, and −1 gives −32767, not −32768. The range need not include 0, as the rows {1.5}
    // and {−1, −0.5} show.
    const Case cases[] = {
        {{-2.0, 0.5}, -32767, 16383},
        {{1.5}, 32767, 32767},
        {{-1.0, -0.5}, -32767, -16383},
        // A NaN counts as 0 and is never converted.
        {{nan}, 0, 0},
        {{nan, 0.5}, 0, 16383},
    };
    for (const Case& c : cases) {
        const WKSampleMinimax m =
            WKSampleMinimaxMakeWithSamples(c.samples.data(), uint32_t(c.samples.size()));
        EXPECT_EQ(m.min, c.min) << c.samples[0];
        EXPECT_EQ(m.max, c.max) << c.samples[0];
        std::vector<float> floats(c.samples.begin(), c.samples.end());
        const WKSampleMinimax f =
            WKSampleMinimaxMakeWithSamples(floats.data(), uint32_t(floats.size()));
        EXPECT_EQ(f.Packed(), m.Packed());
    }
    const WKSampleMinimax m =
        WKSampleMinimaxMakeWithSamples(std::vector<double>{-2, 0.5}.data(), 2);
    // The maximum fills the upper 16 bits and the minimum the lower. Casting the minimum to
    // uint16_t first keeps its sign bits out of the upper half: 16383 and −32767 pack to
    // 0x3FFF8001.
    EXPECT_EQ(m.Packed(), (uint32_t(16383) << 16) | uint32_t(uint16_t(-32767)));
    EXPECT_EQ(WKSampleMinimaxMakeWithSamples(static_cast<const double*>(nullptr), 3).Packed(), 0u);
}

TEST(WKSampleMinimax, SummaryOfSummariesTakesTheOuterEnds) {
    // The lowest minimum and the highest maximum come from different parts, the second and the
    // third, so picking one whole part would fail.
    const WKSampleMinimax parts[] = {{-5, 10}, {-20, 3}, {0, 30}};
    const WKSampleMinimax all = WKSampleMinimaxMakeWithMinimaxs(parts, 3);
    EXPECT_EQ(all.min, -20);
    EXPECT_EQ(all.max, 30);
    EXPECT_EQ(WKSampleMinimaxMakeWithMinimaxs(parts, 1).Packed(), parts[0].Packed());
    EXPECT_EQ(WKSampleMinimaxMakeWithMinimaxs(parts, 0).Packed(), 0u);
}

}  // namespace
