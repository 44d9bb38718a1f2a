/*
 * Checks the precomputed sinc and fade tables, then the fade, cross-fade and resampling kernels
 * built on them. The table tests fix the spacing of 4096 entries per source frame and the
 * 16385-point fade curve; the fade tests then read their expected values from that curve. The
 * resampler is fed sines with a 28-frame border on each side, because it weighs frames before and
 * after each output position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sound/signal/WKSigTables.h"
#include "tests/sound/SineFit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(WKSigTables, SincTablesCrossZeroAtEverySourceFrame) {
    const WKSig::TableSincard<double>* tables[] = {
        &WKSig::kTableSincardA64, &WKSig::kTableSincardB64, &WKSig::kTableSincardC64,
        &WKSig::kTableSincardD64};
    const int32_t crossings[] = {8, 12, 16, 24};
    for (int t = 0; t < 4; ++t) {
        const WKSig::TableSincard<double>& table = *tables[t];
        const int32_t z = crossings[t];
        ASSERT_NE(table.Data(), nullptr);
        // A table with z crossings on each side spans 2z source frames of 4096 entries, plus the
        // closing end point: z = 8 gives 2 · 8 · 4096 + 1 = 65537, with the centre at entry 32768.
        EXPECT_EQ(table.GetEntryCount(), 2 * z * 4096 + 1);
        const int64_t centre = z * 4096;
        EXPECT_EQ(table.Data()[centre], 1.0);
        for (int32_t k = 1; k <= z; ++k) {
            EXPECT_NEAR(table.Data()[centre + k * 4096], 0.0, 1e-15) << z << " " << k;
            EXPECT_NEAR(table.Data()[centre - k * 4096], 0.0, 1e-15) << z << " " << k;
        }
        // The window's ends: 0.00688 of a sinc lobe; between crossings the sinc is not 0.
        EXPECT_NEAR(table.Data()[0], 0.0, 1e-15);
        // Halfway to the first crossing a bare sinc is 2/π ≈ 0.637. A table that was zero
        // everywhere but at its centre would pass the checks above and fail here.
        EXPECT_GT(std::fabs(table.Data()[centre + 2048]), 0.5);
        // The phase-major copy holds the same values.
        for (int32_t p = 0; p < WKSig::TableSincard<double>::kPhaseRows; p += 97) {
            for (int32_t k = 0; k < table.GetTapCount(); ++k) {
                ASSERT_EQ(table.PhaseRow(p)[k], table.Data()[p + int64_t(k) * 4096])
                    << p << " " << k;
            }
        }
    }
    const double* before = WKSig::kTableSincardA64.Data();
    WKSig::InitTables();
    EXPECT_EQ(WKSig::kTableSincardA64.Data(), before);
}

TEST(WKSigTables, FadeCurveRisesFromZeroToOne) {
    EXPECT_EQ(WKSig::kTableSinbranch64.GetEntryCount(), 16385);
    EXPECT_EQ(WKSig::kTableSinbranch64.Data()[0], 0.0);
    EXPECT_EQ(WKSig::kTableSinbranch64.Data()[16384], 1.0);
    EXPECT_NEAR(WKSig::kTableSinbranch64.Data()[8192], 0.5, 1e-15);
    EXPECT_EQ(WKSig::kTableSinbranch32.Data()[16384], 1.0f);
    // The curve is a raised cosine, (1 − cos(π · i / 16384)) / 2: entry 4096 gives about 0.1464
    // and entry 8192 gives 0.5.
    EXPECT_NEAR(WKSig::kTableSinbranch64.Data()[4096], (1 - std::cos(kPi / 4)) / 2, 1e-15);
}

template <class T>
class WKSigFades : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(WKSigFades, SampleTypes);

// Returns the curve in the precision of the samples, so that the tests can compare for exact
// equality.
template <class T>
const T* FadeCurve();
template <>
const float* FadeCurve<float>() {
    return WKSig::kTableSinbranch32.Data();
}
template <>
const double* FadeCurve<double>() {
    return WKSig::kTableSinbranch64.Data();
}

TYPED_TEST(WKSigFades, FadeTakesTheNearestCurvePoints) {
    using T = TypeParam;
    std::vector<T> v(3, T(1));
    // The three frames sit at positions 0, 1/3 and 2/3, as the end itself is not reached. Times
    // 16384 that is 0, 5461.33 and 10922.67, rounded to entries 0, 5461 and 10923. Interpolating
    // would give 0.25 for the second frame, outside the tolerance below.
    WKSig::ApplyFadeIn(v.data(), 3, 0.0, 1.0);
    EXPECT_EQ(v, (std::vector<T>{T(0), FadeCurve<T>()[5461], FadeCurve<T>()[10923]}));
    EXPECT_NEAR(v[1], 0.24997, 1e-5);
    EXPECT_NEAR(v[2], 0.75003, 1e-5);

    const std::vector<T> source = {T(0.3), T(-0.6)};
    struct Case {
        double from, to;
        std::vector<T> expected;
    };
    const Case cases[] = {
        {1.0, 1.0, source},
        {0.0, 0.0, {T(0), T(0)}},
        {2.0, 5.0, source},  // limited to [0, 1]
        // A NaN position counts as 0, never converted.
        {kNaN, kNaN, {T(0), T(0)}},
        {kNaN, 0.0, {T(0), T(0)}},
    };
    for (const Case& c : cases) {
        v = source;
        WKSig::ApplyFadeIn(v.data(), v.size(), c.from, c.to);
        EXPECT_EQ(v, c.expected) << c.from << " to " << c.to;
    }
}

TYPED_TEST(WKSigFades, CrossFadeMovesFromTheSourceToTheDestination) {
    using T = TypeParam;
    const std::vector<T> s = {T(0.25), T(-0.5)}, d0 = {T(0.75), T(0.125)};
    std::vector<T> d = d0;
    // The curve's value w weighs the destination and 1 − w the source, so position 0 leaves only
    // the source and position 1 only the old destination.
    WKSig::CopyAddWithXFade(d.data(), s.data(), 2, 0.0, 0.0);
    EXPECT_EQ(d, s);
    d = d0;
    WKSig::CopyAddWithXFade(d.data(), s.data(), 2, 1.0, 1.0);
    EXPECT_EQ(d, d0);
    d = d0;
    // With the NaN start taken as 0, the two frames sit at 0 and 0.5, which are curve entries 0
    // and 8192.
    WKSig::CopyAddWithXFade(d.data(), s.data(), 2, kNaN, 1.0);
    EXPECT_EQ(d[0], s[0]);
    const T w = FadeCurve<T>()[8192];
    EXPECT_EQ(d[1], (T(1) - w) * s[1] + w * d0[1]);
}

TEST(WKSigResample, ChoosesLongerTablesForSlowerSteps) {
    struct Case {
        double step;
        uint32_t quality;
        int32_t z;
    };
    // Only the step's magnitude counts, as −0.05 and 0.05 choose alike. At quality 0 the crossings
    // fall from 24 at step 0.04 to 16 at 0.05, 12 at 0.2 and 8 at 0.91875. A higher quality number
    // can shorten the table: step 0.05 drops from 16 to 12 at quality 1.
    const Case cases[] = {
        {0.2, 0, 12},    {0.2, 2, 12},    {0.05, 0, 16},   {0.05, 1, 12},   {-0.05, 0, 16},
        {0.04, 0, 24},   {0.15, 0, 16},   {0.4, 0, 12},    {0.91875, 0, 8}, {0.91875, 1, 8},
        {0.91875, 2, 8}, {0.91875, 3, 8}, {0.91875, 4, 8}, {0.019, 2, 24},  {0.009, 1, 24},
        {0.3, 2, 12},    {0.33, 2, 8},    {2.0, 0, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WKSig::CopyCastResample_ChooseTable(c.step, c.quality).GetZeroCrossings(), c.z)
            << c.step << " q" << c.quality;
    }
}

// A source with the resampler's border on each side: frame j (from −28) of a sine.
struct SineSource {
    SineSource(uint64_t body, double cyclesPerFrame, double amplitude)
        : frames(body + 2 * WKSig::kResampleBorderFrames) {
        for (size_t k = 0; k < frames.size(); ++k) {
            const double j = double(k) - double(WKSig::kResampleBorderFrames);
            frames[k] = amplitude * std::sin(2 * kPi * cyclesPerFrame * j + 0.3);
        }
    }
    // Points at frame 0, so negative indexes down to −28 are valid reads.
    const double* At0() const { return frames.data() + WKSig::kResampleBorderFrames; }
    std::vector<double> frames;
};

TEST(WKSigResample, KeepsAOneKilohertzSineWithinAHundredthOfADecibel) {
    const double kRate = 44100, kFreq = 1000, kAmp = 0.5, kPhase = 0.37;
    const uint64_t n = 8192;
    const double cycles = kFreq / kRate;
    for (double step : {0.91875, 0.4, 0.15, 0.04}) {
        uint64_t body = 0;
        ASSERT_TRUE(WKSig::CopyCastResample_ComputeSourceFrameCountNeeded(n, step, nullptr, &body,
                                                                          nullptr));
        // The phase can carry the last position past the counted body. At step 0.04 the body is
        // 328 frames, 0 to 327, but the last output sits at 0.37 + 8191 · 0.04 = 328.01. The extra
        // frame keeps a full border beyond it.
        const SineSource source(body + 1, cycles, kAmp);
        for (uint32_t quality : {0u, 4u}) {
            std::vector<double> out(n);
            WKSig::CopyCastResample_Shannon(out.data(), n, source.At0(), step, kPhase, quality);
            // The 1 kHz component at the source positions, and what remains beside it.
            const double radiansPerSourceFrame = 2 * kPi * cycles;
            const SineFit fit = FitSine(out.data(), n, radiansPerSourceFrame * kPhase + 0.3,
                                        radiansPerSourceFrame * step);
            EXPECT_NEAR(20 * std::log10(fit.amplitude / kAmp), 0.0, 0.01)
                << "step " << step << " q" << quality;
            EXPECT_LT(fit.residualDb, -70.0) << "step " << step << " q" << quality;
        }
    }
}

TEST(WKSigResample, UnitStepsReproduceOrReverseTheSource) {
    const SineSource source(64, 0.05, 0.9);
    std::vector<double> out(32);
    for (uint32_t quality : {0u, 4u}) {
        // On whole source positions all taps but the centre one fall on zero crossings, so the
        // source returns to within rounding.
        WKSig::CopyCastResample_Shannon(out.data(), 32, source.At0(), 1.0, 0.0, quality);
        for (int i = 0; i < 32; ++i) EXPECT_NEAR(out[i], source.At0()[i], 1e-12) << i;
        WKSig::CopyCastResample_Shannon(out.data(), 32, source.At0() + 40, -1.0, 0.0, quality);
        for (int i = 0; i < 32; ++i) EXPECT_NEAR(out[i], source.At0()[40 - i], 1e-12) << i;
    }
    std::vector<float> narrow(32);
    WKSig::CopyCastResample_Shannon(narrow.data(), 32, source.At0(), 1.0, 0.0, 0);
    for (int i = 0; i < 32; ++i) EXPECT_NEAR(narrow[i], source.At0()[i], 1e-7) << i;
}

TEST(WKSigResample, RefusesPhasesAndStepsThatAreNotFinite) {
    const SineSource source(64, 0.05, 0.9);
    struct Case {
        double step, phase;
    };
    // The phase must lie in [0, 1), so 1.0 itself is refused. A finite step can be refused too, as
    // 1e300 is. Refusal leaves the output untouched, which the 7.0 filling shows.
    const Case refused[] = {{1.0, kNaN},  {1.0, 1.0},  {1.0, -0.1}, {kInf, 0.0},
                            {-kInf, 0.0}, {kNaN, 0.0}, {1e300, 0.0}};
    for (const Case& c : refused) {
        std::vector<double> out(8, 7.0);
        WKSig::CopyCastResample_Shannon(out.data(), 8, source.At0(), c.step, c.phase, 0);
        EXPECT_EQ(out, std::vector<double>(8, 7.0)) << c.step << " " << c.phase;
    }
}

TEST(WKSigResample, CountsTheSourceFramesItNeeds) {
    struct Case {
        uint64_t n;
        double step;
        bool ok;
        uint64_t body;
    };
    // The body is n · |step| rounded up: 3 · 0.4 = 1.2 needs 2 frames. The products 2^40 · 1e7 ≈
    // 1.1e19 and 9.3e18 both exceed 2^63 ≈ 9.22e18 and are refused. Zero frames succeed and still
    // ask for both borders, 56 in total.
    const Case cases[] = {
        {100, 1.0, true, 100}, {100, -0.5, true, 50}, {3, 0.4, true, 2},
        {100, kInf, false, 0}, {100, kNaN, false, 0}, {1ull << 40, 1e7, false, 0},
        {1, 9.3e18, false, 0}, {0, 2.0, true, 0},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that a refusal also writes its three results, as zeros.
        uint64_t border = 99, body = 99, total = 99;
        EXPECT_EQ(WKSig::CopyCastResample_ComputeSourceFrameCountNeeded(c.n, c.step, &border, &body,
                                                                        &total),
                  c.ok)
            << c.n << " " << c.step;
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(border, c.ok ? 28u : 0u);
        EXPECT_EQ(total, c.ok ? c.body + 56 : 0u);
    }
}

}  // namespace
