#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "sound/signal/WKGainMatrix.h"
#include "sound/signal/WKSampleMinimax.h"
#include "sound/signal/WKSampleRawPCMData.h"
#include "sound/signal/WKSig.h"
#include "sound/signal/WKSigPCM.h"
#include "sound/signal/WKSigTables.h"
#include "tests/sound/AllocationCounter.h"

namespace {

// Keeps the compiler from dropping an allocation that nothing reads.
void* volatile gEscape = nullptr;

TEST(AllocationCounter, SeesEveryKindOfHeapCall) {
    uint64_t seen = 0;
    {
        AllocationCounter counter;
        void* a = std::malloc(16);
        void* b = std::calloc(2, 8);
        gEscape = b;
        a = std::realloc(a, 64);
        gEscape = a;
        std::free(a);
        std::free(b);
        seen = counter.Count();
    }
    EXPECT_EQ(seen, 5u);
    {
        AllocationCounter counter;
        auto one = std::make_unique<int>(1);
        std::vector<double> grown;
        grown.push_back(1.0);
        one.reset();
        seen = counter.Count();
    }
    EXPECT_GE(seen, 3u);
    {
        AllocationCounter counter;
        seen = counter.Count();
    }
    EXPECT_EQ(seen, 0u);
}

template <class T>
void RunKernels(std::vector<T>& a, std::vector<T>& b, std::vector<T>& frames) {
    const uint64_t n = a.size();
    WKSig::ApplyGain(a.data(), n, 0.5);
    WKSig::ApplyGain(a.data(), n, 0.0);
    WKSig::ApplyGain(a.data(), n, 0.2, 0.9);
    WKSig::CopyWithGain(a.data(), b.data(), n, 0.7);
    WKSig::CopyWithGain(a.data(), b.data(), n, 1.0);
    WKSig::CopyAddWithGain(a.data(), b.data(), n, 0.3);
    WKSig::CopyAddWithGain(a.data(), b.data(), n, 1.0);
    WKSig::FillWithNoise(b.data(), n, 0.5);
    T peak;
    WKSig::GetMaxLevel(b.data(), n, &peak);
    WKSig::IsAlmostZero(a.data(), n, 0.1);
    WKSig::IsAlmostEqual(a.data(), b.data(), n, 0.0);
    WKSig::IsAlmostEqual(a.data(), b.data(), n, 0.1);
    WKSig::CopyCastInterleave(frames.data(), a.data(), 1, 2, n);
    WKSig::CopyCastDeinterleave(b.data(), frames.data(), 0, 2, n);
    WKSig::ApplyFadeIn(a.data(), n, 0.1, 0.8);
    WKSig::CopyAddWithXFade(a.data(), b.data(), n, 0.0, 1.0);
    WKSampleMinimaxMakeWithSamples(a.data(), uint32_t(n));
}

TEST(NoAllocation, KernelsMatrixAndConversionsAllocateNothingAfterSetUp) {
    const uint64_t n = 512;
    std::vector<float> fa(n, 0.25f), fb(n, -0.5f), fFrames(2 * n);
    std::vector<double> da(n, 0.25), db(n, -0.5), dFrames(2 * n);
    std::vector<double> source(4 * n + 64, 0.1);
    std::vector<uint8_t> pcm(8 * 2 * n, 0x11);
    WKGainMatrix m, a(2, 3), b(3, 2);
    ASSERT_TRUE(m.Allocate(8, 16));
    const double coeffs[6] = {1, 2, 3, 4, 5, 6};
    const WKSampleMinimax parts[2] = {{-3, 4}, {-1, 9}};
    WKSampleRawPCMData view;

    uint64_t count = 0;
    {
        AllocationCounter counter;
        RunKernels(fa, fb, fFrames);
        RunKernels(da, db, dFrames);
        for (double step : {1.0, -1.0, 0.91875, 0.4, 0.15, 0.04, 3.5}) {
            for (uint32_t quality : {0u, 1u, 2u, 4u}) {
                WKSig::CopyCastResample_Shannon(da.data(), 128, source.data() + 2 * n, step, 0.25,
                                                quality);
                WKSig::CopyCastResample_Shannon(fa.data(), 128, source.data() + 2 * n, step, 0.25,
                                                quality);
            }
        }
        uint64_t border, body, total;
        WKSig::CopyCastResample_ComputeSourceFrameCountNeeded(n, 0.5, &border, &body, &total);
        for (uint32_t encoding : {8u, 0x208u, 16u, 0x410u, 24u, 0x418u, 32u, 0x120u, 0x540u}) {
            WKSig::CopyCastDeinterleavePCMData(fa.data(), pcm.data(), encoding, 1, 2, n);
            WKSig::CopyCastInterleavePCMData(dFrames.data(), pcm.data(), encoding, 0, 1, 2 * n);
        }
        view.AttachPCMData(pcm.data(), 16, 2, n, 44100);
        view.FramePtrConst(3);
        view.DetachPCMData();
        WKSampleMinimaxMakeWithMinimaxs(parts, 2);

        m.SetSize(8, 16);
        m.DistributeDiagonal(WKGainMatrix::kRepeat, 1);
        m.DistributePanoramics(WKGainMatrix::kRepeat, 0, 0.3);
        m.SetSize(2, 2);
        m.MakeProduct(a, b);
        m.MulByGain(0.5);
        m.IsEqual(a);
        m.FillWithCoeffs(coeffs, 2, 3);
        m.FillWithCoeffs(nullptr, 4, 4);
        m.FillWithZeros();
        m.Clear();
        m.SetSize(1, 16);
        count = counter.Count();
    }
    EXPECT_EQ(count, 0u);
}

}  // namespace
