/*
 * Checks that the signal kernels, gain matrix, sample buffers and ring make no heap call once they
 * are set up. The first two tests show that AllocationCounter does see heap calls and locks, since
 * a blind counter would make the zeros of the other tests worthless. Those others share one
 * pattern: inputs and storage are made first, the work runs in a block where the counter lives,
 * and the tally is copied to a local before the block ends. The expectations come after it, so
 * that nothing GoogleTest allocates is counted.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleCircular.h"
#include "sound/buffers/WTSampleInterleaved.h"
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
    // malloc, calloc, realloc and two frees: realloc adds one, whether or not it moves the block.
    EXPECT_EQ(seen, 5u);
    {
        AllocationCounter counter;
        auto one = std::make_unique<int>(1);
        std::vector<double> grown;
        grown.push_back(1.0);
        one.reset();
        seen = counter.Count();
    }
    // make_unique, the growth in push_back and the release in reset give three. The vector is
    // still alive when the tally is read, so its own release is not in it; the bound is a minimum
    // because a library may allocate more.
    EXPECT_GE(seen, 3u);
    {
        AllocationCounter counter;
        seen = counter.Count();
    }
    // The constructor starts from zero, so nothing is left over from the counters above.
    EXPECT_EQ(seen, 0u);
}

// The counting thread's locks and waits count, another thread's do not: the helper below locks
// the same mutex while the counter is armed.
TEST(AllocationCounter, SeesTheCountingThreadsLocksAndWaitsOnly) {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    bool ready = false;
    std::mutex plain;
    uint64_t locks = 0;
    {
        AllocationCounter counter;
        { std::lock_guard<std::mutex> hold(plain); }
        // Taken before the helper starts, so the helper cannot set ready until the wait below
        // releases the mutex. The wait therefore runs at least once and cannot miss the signal.
        pthread_mutex_lock(&mutex);
        std::thread helper([&] {
            // The armed flag is thread-local and false on this thread, so this lock leaves the
            // tally alone.
            pthread_mutex_lock(&mutex);
            ready = true;
            pthread_cond_signal(&condition);
            pthread_mutex_unlock(&mutex);
        });
        while (!ready) pthread_cond_wait(&condition, &mutex);
        pthread_mutex_unlock(&mutex);
        // The helper holds references to locals of this test, so it must end before they do.
        helper.join();
        locks = counter.LockCount();
    }
    // One for the lock_guard, one for the direct lock and one for the wait; unlocking and
    // signalling are not counted.
    EXPECT_EQ(locks, 3u);
    {
        AllocationCounter counter;
        locks = counter.LockCount();
    }
    EXPECT_EQ(locks, 0u);
}

// Expects a and b of equal length n and frames of 2 * n samples, as the interleaving calls work on
// 2 channels. Gains of 0 and 1 stand beside ordinary ones, and a tolerance of 0 beside 0.1, so
// that a shortcut taken for such values would run under the counter too. The results are ignored:
// only the heap calls matter here.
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
    // The resampler is pointed at sample 1024 of these 2112, which leaves samples on both sides: a
    // negative step walks backwards, and 128 outputs at a step of 3.5 span 448 samples forwards.
    std::vector<double> source(4 * n + 64, 0.1);
    // Room for 8 bytes a sample: both PCM calls below cover 1024 samples, as 2 channels of 512
    // frames or 1 channel of 1024, which makes 8192 bytes.
    std::vector<uint8_t> pcm(8 * 2 * n, 0x11);
    WKGainMatrix m, a(2, 3), b(3, 2);
    // The storage m gets here has to serve the whole test: the sizes it takes later go no higher
    // than 8 x 16.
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
        // The view is attached to bytes that the test owns; a copy made on the heap would show in
        // the count.
        view.AttachPCMData(pcm.data(), 16, 2, n, 44100);
        view.FramePtrConst(3);
        view.DetachPCMData();
        WKSampleMinimaxMakeWithMinimaxs(parts, 2);

        m.SetSize(8, 16);
        m.DistributeDiagonal(WKGainMatrix::kRepeat, 1);
        m.DistributePanoramics(WKGainMatrix::kRepeat, 0, 0.3);
        // A 2 x 3 matrix times a 3 x 2 one gives 2 x 2.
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

WKSampleRange Run(uint32_t channel, uint64_t start, uint64_t count) {
    return WKSampleRange{channel, start, count, false, kZKUnaryNormIntv};
}

// Every operation that the audio thread runs on a planar buffer of element type T, beside a
// double source with resampling margins; false when one of them refused, which would prove
// nothing.
template <class T>
bool RunBufferOperations(WTSampleBuffer<T>& a, WTSampleBuffer<T>& b, WTSampleBuffer<T>& windows,
                         const WTSampleBuffer<double>& source, const WKGainMatrix& matrix,
                         const WKSampleRawPCMData& pcm, WTSampleInterleaved<T>& frames,
                         ZTArray<T>& levels) {
    constexpr uint32_t kAll = WKSampleRange::kAllChannels;
    const WKSampleRange all = kWKSampleRangeAll;
    // The test has already allocated both buffers with this shape, so asking for it again must
    // reuse their storage. From here on each step runs only if those before it succeeded.
    bool ok = a.AllocateClean(2, 512, 48000.0) && b.Allocate(2, 512, 48000.0, false);
    // The second window is stacked on the first, so the calls down to the unstacking work on a
    // part of the buffer.
    ok = ok && a.StackWorkingSubRange(16, 256) && a.StackWorkingSubRange(ZKNormIntv{0, 0.5});
    ok = ok && a.Zeroset(all) && a.ApplyGain(0.5, all) && a.ApplyGain(0.0, 1.0, all);
    ok = ok && a.ApplyFadeIn(0.1, 0.9, all) && a.ApplyFadeOut(ZKNormIntv{0, 1}, all);
    ok = ok && a.FillWithNoise(0.2, all) && a.ApplyClip(-0.1, 0.1, all) && a.Reverse(all);
    bool over = false;
    // The window has just been filled with noise, so a tolerance of 0 must not find it silent.
    ok = ok && a.GetMaxLevels(&levels, &over, all) && !a.IsAlmostZero(all, T(0));
    ok = ok && a.UnstackWorkingSubRange() && a.CopyWorkingSubRanges(windows);
    // The later ranges reach up to frame 400, so every window still stacked has to go first.
    a.ResetAllWorkingSubRanges();
    // The reset gives back the full channel count, 2, after the temporary limit of 1.
    ok = ok && a.SetWorkingChannelCount(1, false) && a.ResetWorkingChannelCount() == 2;
    ok = ok && a.Move(3, Run(kAll, 0, 100)) && a.Move(Run(0, 0, 10), Run(1, 5, 10));
    ok = ok && b.Copy(a, all) && b.CopyAdd(a, all) &&
         b.CopyReversed(a, Run(1, 0, 64), Run(0, 8, 64));
    ok = ok && b.CopyWithGain(a, 0.3, all) && b.CopyAddWithGain(a, 0.7, all, all);
    ok = ok && b.CopyAddWithXFade(a, 0.0, 1.0, all) &&
         b.CopyAddWithXFade(a, ZKNormIntv{0.2, 0.4}, all);
    // A buffer compared with itself is equal even at a tolerance of 0.
    ok = ok && b.IsAlmostEqual(b, all, T(0)) && b.CopyAddWithMatrix(a, matrix, all);
    ok = ok && b.CopyCast(source, Run(kAll, 0, 400), Run(kAll, 0, 400)) && a.CopyCast(b, all, all);
    ok = ok && frames.CopyCastInterleave(b, all, all) && a.CopyCastDeinterleave(frames, all, all);
    ok = ok && a.CopyCastDeinterleavePCMData(pcm, Run(kAll, 0, 256), Run(kAll, 0, 256));
    // A step of 0.91875 is 44100 / 48000, the ratio of the source's rate to that of the buffers.
    // At -2.5 the 128 output frames span 320 of the source's 1024.
    for (double step : {1.0, -1.0, 0.91875, 0.4, 0.15, 0.04, -2.5}) {
        for (uint32_t flags : {0u, 0x100u, 0x104u, 0x2u}) {
            bool copied = false;
            uint64_t border = 0, body = 0, total = 0;
            // The window sets the output to 128 frames, from which the source need is computed.
            // The source range then starts at border, leaving that many frames before the body.
            // Unstacking each time keeps windows from piling up over the 28 rounds.
            ok = ok && a.StackWorkingSubRange(0, 128) &&
                 a.ComputeSourceFrameCountNeededToResample(step, &border, &body, &total) &&
                 a.CopyCastResample(source, all, Run(kAll, border, body), step, 0.3, flags,
                                    &copied) &&
                 a.UnstackWorkingSubRange();
        }
    }
    return ok;
}

template <class T>
bool RunRing(WTSampleCircular<T>& ring, WTSampleBuffer<T>& block, WTSampleBuffer<T>& frame) {
    // Each round writes 64 + 96 frames and consumes 96 + 32 + 32, wrapping around the ring.
    bool ok = true;
    ring.Reset();
    // These zeros give each round the same level at both ends: 96 + 64 = 160, less 96 is 64, plus
    // 96 is 160, less 32 and 32 is 96. The ring thus holds at most 160 of its 300 frames, while 20
    // rounds push 3200 through it.
    ok = ok && ring.PushZeros(96);
    for (int i = 0; i < 20; ++i) {
        ok = ok && ring.PushFrames(block, kWKSampleRangeAll, 0);
        // 128 frames are read but only 96 consumed: the 32 passed here makes the difference, as it
        // does in the push below.
        ok = ok && ring.PeekFrames(&frame, kWKSampleRangeAll, 32, false) == 128;
        ok = ok && ring.PushFrames(frame, kWKSampleRangeAll, 32);
        ok = ok &&
             ring.PeekFrames(&block, Run(WKSampleRange::kAllChannels, 0, 32), 0, i % 2 == 0) == 32;
        ok = ok && ring.SkipFrames(32) == 32;
    }
    return ok;
}

TEST(NoAllocation, BuffersAndRingsAllocateNothingAfterAllocate) {
    WTSampleBuffer<float> fa, fb, fWindows;
    WTSampleBuffer<double> da, db, dWindows;
    ASSERT_TRUE(fa.Allocate(2, 512, 48000.0, false));
    ASSERT_TRUE(fb.Allocate(2, 512, 48000.0, false));
    ASSERT_TRUE(da.Allocate(2, 512, 48000.0, false));
    ASSERT_TRUE(db.Allocate(2, 512, 48000.0, false));
    ASSERT_TRUE(fWindows.Allocate(2, 512, 48000.0, false));
    ASSERT_TRUE(fWindows.StackWorkingSubRange(8, 300));
    ASSERT_TRUE(dWindows.Allocate(2, 512, 48000.0, false));
    // Gives CopyWorkingSubRanges a window to copy.
    ASSERT_TRUE(dWindows.StackWorkingSubRange(8, 300));
    WTSampleBuffer<double> source;
    ASSERT_TRUE(source.Allocate(2, 1024, 44100.0, false));
    // A sawtooth from 0 to 0.096 that repeats every 97 frames, so the source is not silent.
    for (uint32_t c = 0; c < 2; ++c)
        for (uint64_t f = 0; f < 1024; ++f) *source.SamplePtr(c, f) = 0.001 * double(f % 97);
    WKGainMatrix matrix;
    ASSERT_TRUE(matrix.Allocate(2, 16));
    ASSERT_TRUE(matrix.SetSize(2, 2));
    matrix.DistributePanoramics(0, 0, 0.3);
    // 2 bytes x 2 channels x 512 frames; the vector must outlive the view attached to it.
    std::vector<uint8_t> bytes(2 * 2 * 512, 0x21);
    WKSampleRawPCMData pcm;
    ASSERT_TRUE(pcm.AttachPCMData(bytes.data(), 16, 2, 512, 44100.0));
    WTSampleInterleaved<float> fFrames;
    WTSampleInterleaved<double> dFrames;
    ASSERT_TRUE(fFrames.Allocate(2, 512, 48000.0, false));
    ASSERT_TRUE(dFrames.Allocate(2, 512, 48000.0, false));
    ZTArray<float> fLevels;
    ZTArray<double> dLevels;
    // Sized for both channels here, so that GetMaxLevels need not grow the array under the
    // counter.
    fLevels.Resize(2);
    dLevels.Resize(2);
    WTSampleCircular<double> ring;
    ASSERT_TRUE(ring.Allocate(2, 300, 48000.0));
    WTSampleBuffer<double> block, frame;
    ASSERT_TRUE(block.AllocateClean(2, 64, 48000.0));
    ASSERT_TRUE(frame.AllocateClean(2, 128, 48000.0));

    uint64_t count = 0;
    bool ok = false;
    {
        AllocationCounter counter;
        ok = RunBufferOperations(fa, fb, fWindows, source, matrix, pcm, fFrames, fLevels) &&
             RunBufferOperations(da, db, dWindows, source, matrix, pcm, dFrames, dLevels) &&
             RunRing(ring, block, frame) && fFrames.Allocate(2, 512, 48000.0, true);
        count = counter.Count();
    }
    // Checked beside the count, because a refused step skips the rest and would leave a zero that
    // proves nothing.
    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 0u);
}

}  // namespace
