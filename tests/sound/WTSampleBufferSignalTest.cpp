// The sample buffer's operations that run the signal kernels: which samples of which channels they
// touch (windows, working channels, channel walks, normalised ranges) and what they write there,
// each against a plain loop over a copy of the blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kernel/system/ZKSys.h"
#include "sound/buffers/WKSampleRange.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/signal/WKGainMatrix.h"
#include "sound/signal/WKSampleRawPCMData.h"
#include "sound/signal/WKSig.h"
#include "sound/signal/WKSigTables.h"
#include "tests/sound/SampleBufferTestSupport.h"

namespace {

constexpr uint32_t kAll = WKSampleRange::kAllChannels;
// With a start of 0 this count covers the window; with a start of 1 or 2 the operations below
// refuse the range.
constexpr uint64_t kToEnd = WKSampleRange::kToTheEnd;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The true selects the interval instead of the frame numbers, and the buffer resolves it against
// its window: 0.25 to 0.75 of 30 frames is 7.5 to 22.5, which becomes 15 frames from 8.
WKSampleRange Norm(uint32_t channel, double begin, double end) {
    return WKSampleRange{channel, 0, 0, true, ZKNormIntv{begin, end}};
}

// Every block of the buffer over all its frames, whatever the working set.
template <class T>
using Blocks = std::vector<std::vector<T>>;

// Reading beyond the window and the working channels lets the tests catch stray writes.
// SamplePtrConst counts from the window's start, so stepping back by RealFramePosition reaches the
// first frame of the block. The working channel count is widened for the copy and restored
// afterwards, which is why the buffer is not const.
template <class T>
Blocks<T> ReadBlocks(WTSampleBuffer<T>* buffer) {
    const uint32_t working = buffer->ChannelCount();
    buffer->ResetWorkingChannelCount();
    Blocks<T> blocks(buffer->TotalChannelCount());
    for (uint32_t c = 0; c < blocks.size(); ++c) {
        const T* first = buffer->SamplePtrConst(c, 0) - buffer->RealFramePosition();
        blocks[c].assign(first, first + buffer->TotalFrameCount());
    }
    buffer->SetWorkingChannelCount(working, false);
    return blocks;
}

// A buffer of `channels` (working: one fewer) × `frames`, windowed to (windowStart, windowCount),
// holding a mixed-sign signal that differs in every channel.
template <class T>
void MakeSignal(WTSampleBuffer<T>* buffer, uint32_t channels, uint64_t frames, uint64_t windowStart,
                uint64_t windowCount, double seed) {
    // The fill has to come before the narrowing, since SamplePtr counts frames from the window and
    // the last channel then leaves the working set. Each channel starts 50 frames further along
    // the same sine, and the factor 0.9 keeps the samples below 1 in size.
    ASSERT_TRUE(buffer->Allocate(channels, frames, 8000.0, false));
    for (uint32_t c = 0; c < channels; ++c)
        for (uint64_t f = 0; f < frames; ++f)
            *buffer->SamplePtr(c, f) = static_cast<T>(0.9 * std::sin(seed + 0.37 * (c * 50 + f)));
    ASSERT_TRUE(buffer->StackWorkingSubRange(windowStart, windowCount));
    ASSERT_TRUE(buffer->SetWorkingChannelCount(channels - 1, false));
}

// How a range resolves on the buffer it is checked against: the channels, and the frames
// relative to the window.
struct Resolved {
    // False means that the operation has to return false and leave the buffer as it was. A range
    // of no frames is ok but lists no channels, so the reference does not run for it.
    bool ok;
    std::vector<uint32_t> channels;
    uint64_t start, count;
};

// The fixture holds nothing; it lets gtest run each typed test once with float and once with
// double samples.
template <class T>
class WTSampleBufferSignal : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(WTSampleBufferSignal, SampleTypes);

// The ranges over a buffer of 3 working channels (4 in all) and a window of 30 frames from 5.
const struct OneRangeCase {
    const char* name;
    // Channel 3 exists in the buffer but lies outside the working set, and 6 frames from 25 run
    // one past the window's 30. Both ranges are refused instead of clipped.
    WKSampleRange range;
    Resolved resolved;
} kOneRangeCases[] = {
    {"all", kWKSampleRangeAll, {true, {0, 1, 2}, 0, 30}},
    {"one channel, inner frames", Frames(1, 3, 10), {true, {1}, 3, 10}},
    {"normalised middle half", Norm(kAll, 0.25, 0.75), {true, {0, 1, 2}, 8, 15}},
    {"no frames", Frames(2, 4, 0), {true, {}, 0, 0}},
    {"channel beyond the working set", Frames(3, 0, 1), {false, {}, 0, 0}},
    {"past the window", Frames(0, 25, 6), {false, {}, 0, 0}},
    {"to the end from a start", Frames(0, 1, kToEnd), {false, {}, 0, 0}},
};

TYPED_TEST(WTSampleBufferSignal, OneRangeOperationsWriteTheirRangeAsAPlainLoopDoes) {
    using T = TypeParam;
    using Buffer = WTSampleBuffer<T>;
    // apply runs the buffer's operation on a range, and reference does the same to n plain samples
    // of one channel. The results are compared exactly, so a reference has to cast and round as
    // the kernel does.
    struct Op {
        const char* name;
        std::function<bool(Buffer&, const WKSampleRange&)> apply;
        std::function<void(T*, uint64_t)> reference;
    };
    const Op ops[] = {
        {"gain", [](Buffer& b, const WKSampleRange& r) { return b.ApplyGain(0.5, r); },
         [](T* p, uint64_t n) {
             for (uint64_t k = 0; k < n; ++k) p[k] = p[k] * T(0.5);
         }},
        {"gain near 0", [](Buffer& b, const WKSampleRange& r) { return b.ApplyGain(0.0000005, r); },
         [](T* p, uint64_t n) {
             // A gain of 0.0000005 is taken as 0, so exact zeros are written. In the next entry
             // 1.0000005 is taken as 1 and the samples stay untouched.
             for (uint64_t k = 0; k < n; ++k) p[k] = T(0);
         }},
        {"gain near 1", [](Buffer& b, const WKSampleRange& r) { return b.ApplyGain(1.0000005, r); },
         [](T*, uint64_t) {}},
        {"ramp", [](Buffer& b, const WKSampleRange& r) { return b.ApplyGain(0.0, 1.0, r); },
         [](T* p, uint64_t n) {
             // The gain starts at 0 and grows by 1/n per sample, so for 10 frames it runs from 0
             // over 0.1 to about 0.9 and does not reach 1. Adding up the step, instead of
             // computing k/n, gives the rounding that the exact comparison needs.
             const T inc = static_cast<T>(1.0 / static_cast<double>(n));
             T g = T(0);
             for (uint64_t k = 0; k < n; ++k, g += inc) p[k] = p[k] * g;
         }},
        {"ramp narrower than the epsilon",
         [](Buffer& b, const WKSampleRange& r) { return b.ApplyGain(0.5, 0.5000001, r); },
         [](T* p, uint64_t n) {
             // The two gains differ by just 0.0000001, so the start gain is applied throughout.
             for (uint64_t k = 0; k < n; ++k) p[k] = p[k] * T(0.5);
         }},
        {"fade in", [](Buffer& b, const WKSampleRange& r) { return b.ApplyFadeIn(0.2, 0.9, r); },
         [](T* p, uint64_t n) { WKSig::ApplyFadeIn(p, n, 0.2, 0.9); }},
        {"fade in by interval",
         [](Buffer& b, const WKSampleRange& r) {
             // The fade references call the kernel itself, so these entries check where a fade is
             // applied and with which positions, not the shape of its curve.
             return b.ApplyFadeIn(ZKNormIntv{0.2, 0.9}, r);
         },
         [](T* p, uint64_t n) { WKSig::ApplyFadeIn(p, n, 0.2, 0.9); }},
        {"fade out", [](Buffer& b, const WKSampleRange& r) { return b.ApplyFadeOut(0.2, 0.9, r); },
         [](T* p, uint64_t n) { WKSig::ApplyFadeIn(p, n, 0.8, 0.1); }},
        {"fade out by interval",
         [](Buffer& b, const WKSampleRange& r) {
             // A fade-out is a fade-in over the mirrored positions: 0 to 1 becomes 1 to 0, and 0.2
             // to 0.9 in the entry above becomes 0.8 to 0.1.
             return b.ApplyFadeOut(ZKNormIntv{0.0, 1.0}, r);
         },
         [](T* p, uint64_t n) { WKSig::ApplyFadeIn(p, n, 1.0, 0.0); }},
        // A NaN position counts as 0: the fade-out starts at full gain.
        {"fade out from NaN",
         [](Buffer& b, const WKSampleRange& r) { return b.ApplyFadeOut(kNaN, 0.5, r); },
         [](T* p, uint64_t n) { WKSig::ApplyFadeIn(p, n, 1.0, 0.5); }},
        {"noise",
         [](Buffer& b, const WKSampleRange& r) {
             // The reference has already drawn its numbers by the time this runs; without a new
             // seed the operation would continue the sequence and get different ones.
             arh::randomInit(11);
             return b.FillWithNoise(0.5, r);
         },
         [](T* p, uint64_t n) { WKSig::FillWithNoise(p, n, 0.5); }},
        {"clip", [](Buffer& b, const WKSampleRange& r) { return b.ApplyClip(-0.5, 0.25, r); },
         [](T* p, uint64_t n) {
             for (uint64_t k = 0; k < n; ++k) p[k] = std::min(std::max(p[k], T(-0.5)), T(0.25));
         }},
        {"reverse", [](Buffer& b, const WKSampleRange& r) { return b.Reverse(r); },
         [](T* p, uint64_t n) {
             // There are n / 2 swaps, so with 15 frames the middle one, index 7, stays in place.
             for (uint64_t k = 0; k < n / 2; ++k) std::swap(p[k], p[n - 1 - k]);
         }},
    };
    for (const Op& op : ops) {
        for (const OneRangeCase& c : kOneRangeCases) {
            SCOPED_TRACE(std::string(op.name) + ", " + c.name);
            Buffer buffer;
            MakeSignal(&buffer, 4, 40, 5, 30, 0.1);
            Blocks<T> expected = ReadBlocks(&buffer);
            // The noise reference draws from the same seed, channel after channel.
            arh::randomInit(11);
            // 5 is the window's start in the block, so the normalised range of 15 frames from 8
            // covers block frames 13 to 27.
            for (uint32_t ch : c.resolved.channels)
                op.reference(expected[ch].data() + 5 + c.resolved.start, c.resolved.count);
            ASSERT_EQ(op.apply(buffer, c.range), c.resolved.ok);
            // Equality over whole blocks also covers the frames around the window and the fourth
            // channel, which no case may touch.
            EXPECT_EQ(ReadBlocks(&buffer), expected);
        }
    }
}

// Pairs over a destination of 3 working channels (4 in all) windowed to 30 frames from 5, and a
// source of 2 channels (3 in all) windowed to 35 frames from 10.
const struct PairCase {
    const char* name;
    // Two ranges over all channels pair them in order up to the smaller count, here two, so
    // destination channel 2 stays untouched. When just one side names a channel, it is paired with
    // the first channel of the other side and the rest are left alone.
    WKSampleRange dest, src;
    bool ok;
    // Destination and source channel of each pair.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // The shorter range sets the count: 30 frames against 20 give 20. In the normalised case the
    // source's second half starts at 17.5 of 35, taken as 18, and the destination's half of 15
    // frames sets the count.
    uint64_t destStart, srcStart, count;
} kPairCases[] = {
    {"all with all", Frames(kAll, 2, 12), Frames(kAll, 5, 12), true, {{0, 0}, {1, 1}}, 2, 5, 12},
    {"all with one", kWKSampleRangeAll, Frames(1, 3, 20), true, {{0, 1}}, 0, 3, 20},
    {"one with all", Frames(2, 10, 8), kWKSampleRangeAll, true, {{2, 0}}, 10, 0, 8},
    {"normalised halves",
     Norm(kAll, 0, 0.5),
     Norm(kAll, 0.5, 1),
     true,
     {{0, 0}, {1, 1}},
     0,
     18,
     15},
    {"no frames", Frames(1, 0, 0), Frames(0, 0, 7), true, {}, 0, 0, 0},
    {"source range past its window", Frames(0, 0, 5), Frames(0, 30, 6), false, {}, 0, 0, 0},
    {"source channel beyond its working set", Frames(0, 0, 5), Frames(2, 0, 5), false, {}, 0, 0, 0},
};

TYPED_TEST(WTSampleBufferSignal, MixesWriteEachChannelPairAsAPlainLoopDoes) {
    using T = TypeParam;
    using Buffer = WTSampleBuffer<T>;
    using Apply =
        std::function<bool(Buffer&, const Buffer&, const WKSampleRange&, const WKSampleRange&)>;
    // The copies replace the destination and the adds sum into it, so a gain taken as 0 clears the
    // destination in the first case and leaves it unchanged in the second.
    struct Op {
        const char* name;
        Apply apply;
        std::function<void(T*, const T*, uint64_t)> reference;
    };
    const Op ops[] = {
        {"copy with gain",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyWithGain(s, 0.5, dr, sr);
         },
         [](T* d, const T* s, uint64_t n) {
             // The gain is cast to T before the product; a product computed in double could round
             // differently for float buffers.
             for (uint64_t k = 0; k < n; ++k) d[k] = s[k] * T(0.5);
         }},
        {"copy with a gain near 0",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyWithGain(s, 0.0000001, dr, sr);
         },
         [](T* d, const T*, uint64_t n) {
             for (uint64_t k = 0; k < n; ++k) d[k] = T(0);
         }},
        {"copy with unity gain",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyWithGain(s, 1.0, dr, sr);
         },
         [](T* d, const T* s, uint64_t n) {
             for (uint64_t k = 0; k < n; ++k) d[k] = s[k];
         }},
        {"add with gain",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyAddWithGain(s, 0.3, dr, sr);
         },
         [](T* d, const T* s, uint64_t n) {
             for (uint64_t k = 0; k < n; ++k) d[k] = d[k] + s[k] * T(0.3);
         }},
        {"add with unity gain",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyAddWithGain(s, 1.0, dr, sr);
         },
         [](T* d, const T* s, uint64_t n) {
             for (uint64_t k = 0; k < n; ++k) d[k] = d[k] + s[k];
         }},
        {"add with a gain near 0",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyAddWithGain(s, 0.0000001, dr, sr);
         },
         [](T*, const T*, uint64_t) {}},
        {"cross-fade",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyAddWithXFade(s, 0.0, 1.0, dr, sr);
         },
         [](T* d, const T* s, uint64_t n) { WKSig::CopyAddWithXFade(d, s, n, 0.0, 1.0); }},
        {"cross-fade by interval",
         [](Buffer& d, const Buffer& s, const WKSampleRange& dr, const WKSampleRange& sr) {
             return d.CopyAddWithXFade(s, ZKNormIntv{0.3, 0.6}, dr, sr);
         },
         [](T* d, const T* s, uint64_t n) { WKSig::CopyAddWithXFade(d, s, n, 0.3, 0.6); }},
    };
    for (const Op& op : ops) {
        for (const PairCase& c : kPairCases) {
            SCOPED_TRACE(std::string(op.name) + ", " + c.name);
            // The two windows differ in start and length, so an offset taken from the wrong buffer
            // shows up in the result.
            Buffer dest, src;
            MakeSignal(&dest, 4, 40, 5, 30, 0.1);
            MakeSignal(&src, 3, 50, 10, 35, 2.0);
            Blocks<T> expected = ReadBlocks(&dest);
            const Blocks<T> source = ReadBlocks(&src);
            // The window starts are 5 and 10, so the normalised halves take block frames 28 to 42
            // of the source to 5 to 19 of the destination.
            for (const auto& [d, s] : c.pairs)
                op.reference(expected[d].data() + 5 + c.destStart,
                             source[s].data() + 10 + c.srcStart, c.count);
            ASSERT_EQ(op.apply(dest, src, c.dest, c.src), c.ok);
            EXPECT_EQ(ReadBlocks(&dest), expected);
            // The source has to come through unchanged, outside its window and working set too.
            EXPECT_EQ(ReadBlocks(&src), source);
        }
    }
}

TYPED_TEST(WTSampleBufferSignal, OneRangeFormsUseTheRangeOnBothSides) {
    using T = TypeParam;
    using Buffer = WTSampleBuffer<T>;
    const WKSampleRange range = Frames(kAll, 4, 9);
    // The flag picks the overload: one range for both sides, or the same range passed twice.
    const std::function<void(Buffer&, const Buffer&, const WKSampleRange&, bool)> ops[] = {
        [&](Buffer& d, const Buffer& s, const WKSampleRange& r, bool one) {
            one ? d.CopyWithGain(s, 0.7, r) : d.CopyWithGain(s, 0.7, r, r);
        },
        [&](Buffer& d, const Buffer& s, const WKSampleRange& r, bool one) {
            one ? d.CopyAddWithGain(s, 0.7, r) : d.CopyAddWithGain(s, 0.7, r, r);
        },
        [&](Buffer& d, const Buffer& s, const WKSampleRange& r, bool one) {
            one ? d.CopyAddWithXFade(s, 0.1, 0.8, r) : d.CopyAddWithXFade(s, 0.1, 0.8, r, r);
        },
        [&](Buffer& d, const Buffer& s, const WKSampleRange& r, bool one) {
            one ? d.CopyAddWithXFade(s, ZKNormIntv{0.1, 0.8}, r)
                : d.CopyAddWithXFade(s, ZKNormIntv{0.1, 0.8}, r, r);
        },
    };
    for (const auto& op : ops) {
        Buffer one, two, src;
        MakeSignal(&one, 3, 20, 2, 16, 0.1);
        MakeSignal(&two, 3, 20, 2, 16, 0.1);
        // This window starts at 0 and the destinations' at 2, so the shared range of 9 frames from
        // 4 means block frames 4 to 12 in the source and 6 to 14 in the destinations.
        MakeSignal(&src, 3, 20, 0, 20, 2.0);
        op(one, src, range, true);
        op(two, src, range, false);
        // Tolerance 0 asks for identical samples. The check after it shows that the comparison can
        // also fail, so this one is not met by just any buffer.
        EXPECT_TRUE(one.IsAlmostEqual(two, kWKSampleRangeAll, T(0)));
        EXPECT_FALSE(one.IsAlmostEqual(src, kWKSampleRangeAll, T(0)));
    }
}

TYPED_TEST(WTSampleBufferSignal, MeasuresThePeakOfEachChannelOfTheRange) {
    using T = TypeParam;
    WTSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 6, 8000.0));
    // The samples go into block frames 1 to 4 of 6 and the window then starts at 1, so a peak
    // measured from the block's start would cover shifted frames.
    const T samples[2][4] = {{T(0.2), T(-0.7), T(0.5), T(1.0)}, {T(0.1), T(-1.5), T(0.3), T(0)}};
    for (uint32_t c = 0; c < 2; ++c)
        for (uint64_t f = 0; f < 4; ++f) *buffer.SamplePtr(c, f + 1) = samples[c][f];
    ASSERT_TRUE(buffer.StackWorkingSubRange(1, 4));

    struct Case {
        const char* name;
        WKSampleRange range;
        // The size of the array passed in limits how many channels are measured; an array without
        // slots is refused.
        size_t slots;
        Resolved resolved;
    };
    const Case cases[] = {
        {"both channels", kWKSampleRangeAll, 2, {true, {0, 1}, 0, 4}},
        // Exactly 1 is not over; the second channel is not measured.
        {"one slot for two channels", kWKSampleRangeAll, 1, {true, {0}, 0, 4}},
        {"first three frames", Frames(kAll, 0, 3), 2, {true, {0, 1}, 0, 3}},
        {"second channel", Frames(1, 2, 2), 2, {true, {1}, 2, 2}},
        {"no frames", Frames(kAll, 2, 0), 2, {true, {}, 0, 0}},
        {"no slot", kWKSampleRangeAll, 0, {false, {}, 0, 0}},
        {"bad range", Frames(2, 0, 1), 2, {false, {}, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZTArray<T> levels;
        // A peak cannot be −9, so the value marks slots that were not written. The case for the
        // second channel alone puts 0.3 into slot 0 and leaves −9 in slot 1.
        levels.assign(c.slots, T(-9));
        std::vector<T> expected(levels.begin(), levels.end());
        bool expectedOver = false;
        for (size_t k = 0; k < c.resolved.channels.size(); ++k) {
            T peak = T(0);
            for (uint64_t f = c.resolved.start; f < c.resolved.start + c.resolved.count; ++f)
                peak = std::max(peak, T(std::fabs(samples[c.resolved.channels[k]][f])));
            // Levels are packed from slot 0 in the order of the range, whatever the channel's
            // number.
            expected[k] = peak;
            expectedOver = expectedOver || peak > T(1);
        }
        bool over = true;
        ASSERT_EQ(buffer.GetMaxLevels(&levels, &over, c.range), c.resolved.ok);
        EXPECT_EQ(std::vector<T>(levels.begin(), levels.end()), expected);
        // A refused call leaves over as it was, here true. A successful one writes false when no
        // peak is above 1, and does so for a range of no frames too.
        EXPECT_EQ(over, c.resolved.ok ? expectedOver : true);
    }
    EXPECT_FALSE(buffer.GetMaxLevels(nullptr, nullptr, kWKSampleRangeAll));
}

TYPED_TEST(WTSampleBufferSignal, NearZeroAndNearEqualityHoldOverEveryChannelOfTheRange) {
    using T = TypeParam;
    WTSampleBuffer<T> a, b;
    ASSERT_TRUE(a.AllocateClean(3, 4, 8000.0));
    ASSERT_TRUE(b.AllocateClean(3, 4, 8000.0));
    *a.SamplePtr(0, 1) = T(-0.0);
    *a.SamplePtr(0, 2) = T(0.001);
    *b.SamplePtr(2, 2) = T(0.001);
    *b.SamplePtr(2, 1) = T(0.5);
    // b keeps its two nonzero samples in channel 2, which this drops from the working set, so
    // comparisons over all channels see only zeros in b.
    ASSERT_TRUE(b.SetWorkingChannelCount(2, false));

    struct ZeroCase {
        WKSampleRange range;
        double tolerance;
        bool expected;
    };
    // −0 counts as zero even at tolerance 0, and a sample equal to the tolerance passes. A
    // negative or NaN tolerance fails even on channel 1, which is all zeros. A range of no frames
    // gives true, but a bad range gives false whatever the tolerance.
    const ZeroCase zeros[] = {
        {Frames(0, 0, 2), 0, true},     {kWKSampleRangeAll, 0, false},
        {Frames(0, 0, 3), 0.001, true}, {Frames(0, 0, 3), 0.0009, false},
        {Frames(1, 0, 4), -1, false},   {Frames(1, 0, 4), kNaN, false},
        {Frames(kAll, 3, 1), 0, true},  {Frames(kAll, 2, 0), 0, true},
        {Frames(3, 0, 1), 1, false},    {Frames(kAll, 2, kToEnd), 1, false},
    };
    for (const ZeroCase& c : zeros) {
        EXPECT_EQ(a.IsAlmostZero(c.range, T(c.tolerance)), c.expected)
            << c.range.channel << " " << c.range.startFrame << " " << c.tolerance;
    }

    struct EqualCase {
        const char* name;
        WKSampleRange range1, range2;
        double tolerance;
        bool expected;
    };
    // Channels pair up as they do in the mixes. All with all sets frames 2 and 3 of a against 0
    // and 1 of b, where the largest difference is 0.001. No frames against three compares nothing
    // and holds, while a bad range on either side gives false.
    const EqualCase equals[] = {
        // +0 and −0 differ byte for byte.
        {"−0 beside +0", Frames(0, 1, 1), Frames(0, 1, 1), 0, false},
        {"−0 beside +0 with a tolerance", Frames(0, 1, 1), Frames(0, 1, 1), 0.000001, true},
        {"one with all pairs the first", Frames(0, 2, 1), Frames(kAll, 2, 1), 0.0005, false},
        // b's channel 2 (0.5 at frame 1) lies outside its working set and is not compared.
        {"all with all", Frames(kAll, 2, 2), Frames(kAll, 0, 2), 0.0011, true},
        {"the other channel", Frames(0, 2, 1), Frames(1, 2, 1), 0.0011, true},
        {"no frames", Frames(0, 0, 0), Frames(1, 0, 3), 0, true},
        {"negative tolerance", kWKSampleRangeAll, kWKSampleRangeAll, -1, false},
        {"bad second range", Frames(0, 0, 1), Frames(2, 0, 1), 1, false},
    };
    for (const EqualCase& c : equals) {
        EXPECT_EQ(a.IsAlmostEqual(b, c.range1, c.range2, T(c.tolerance)), c.expected) << c.name;
    }
}

TYPED_TEST(WTSampleBufferSignal, MatrixMixAddsEveryRoutedSourceChannel) {
    using T = TypeParam;
    WTSampleBuffer<T> dest, src;
    MakeSignal(&dest, 3, 20, 3, 12, 0.1);
    // MakeSignal left two of the three channels working; the mix needs all three to match the
    // matrix's three rows.
    ASSERT_TRUE(dest.ResetWorkingChannelCount() == 3);
    ASSERT_TRUE(dest.Zeroset(Frames(2, 0, kToEnd)));
    ASSERT_TRUE(dest.IsChannelKnownZero(2));
    MakeSignal(&src, 4, 30, 6, 20, 2.0);
    // 3 destinations × 3 sources; the last row's gains are all within the epsilon of 0.
    WKGainMatrix matrix;
    ASSERT_TRUE(matrix.Allocate(4, 4));
    const double coeffs[9] = {1.0, 0.25, 0.0000005, -0.5, 0, 2.0, 0.0000001, -0.0000004, 0};
    // This gives the matrix, allocated as 4 × 4, the 3 × 3 shape that the mix compares with the
    // channels. The coefficients run row by row: coeffs[i * 3 + j] routes source j into
    // destination i.
    ASSERT_TRUE(matrix.FillWithCoeffs(coeffs, 3, 3));

    Blocks<T> expected = ReadBlocks(&dest);
    const Blocks<T> source = ReadBlocks(&src);
    const uint64_t n = 7;
    for (uint32_t i = 0; i < 3; ++i) {
        // Destination 0 gets source 0 plus a quarter of source 1, destination 1 gets −0.5 of
        // source 0 plus twice source 2, and destination 2 gets nothing. Sources are added in
        // ascending order because the rounding of a floating-point sum depends on it.
        for (uint32_t j = 0; j < 3; ++j) {
            const double g = coeffs[i * 3 + j];
            // Even a tiny product could change the last bits of a sum, so gains this close to 0
            // have to be skipped outright.
            if (std::fabs(g) <= 0.000001) continue;
            // Window starts 3 and 6 plus range starts 2 and 4 put destination frames 5 to 11
            // against source frames 10 to 16 of the blocks.
            for (uint64_t k = 0; k < n; ++k)
                expected[i][3 + 2 + k] +=
                    g == 1.0 ? source[j][6 + 4 + k] : source[j][6 + 4 + k] * static_cast<T>(g);
        }
    }
    ASSERT_TRUE(dest.CopyAddWithMatrix(src, matrix, Frames(kAll, 2, n), Frames(kAll, 4, n)));
    EXPECT_EQ(ReadBlocks(&dest), expected);
    // The silent row was not written, yet its mark went with the rest.
    EXPECT_FALSE(dest.IsChannelKnownZero(2));

    WKGainMatrix unsized;
    ASSERT_TRUE(unsized.Allocate(3, 3));
    WKGainMatrix wide(3, 4);
    struct Refusal {
        const char* name;
        const WKGainMatrix* matrix;
        WKSampleRange dest, src;
    };
    // The mix wants all channels on both sides, with as many rows as the destination has working
    // channels and as many columns as the source has. The bad range asks for frames 10 to 12 of a
    // window whose last frame is 11.
    const Refusal refusals[] = {
        {"one destination channel", &matrix, Frames(0, 0, 3), kWKSampleRangeAll},
        {"one source channel", &matrix, kWKSampleRangeAll, Frames(1, 0, 3)},
        {"rows and columns unlike the channels", &wide, kWKSampleRangeAll, kWKSampleRangeAll},
        // The shape is recorded but no coefficient is held yet.
        {"allocated but not sized", &unsized, kWKSampleRangeAll, kWKSampleRangeAll},
        {"bad range", &matrix, Frames(kAll, 10, 3), kWKSampleRangeAll},
    };
    for (const Refusal& r : refusals) {
        // A refusal has to come before the first write, so the blocks are compared with a copy
        // taken just before the call.
        const Blocks<T> before = ReadBlocks(&dest);
        EXPECT_FALSE(dest.CopyAddWithMatrix(src, *r.matrix, r.dest, r.src)) << r.name;
        EXPECT_EQ(ReadBlocks(&dest), before) << r.name;
    }
    // The one-range form adds the same as the two-range form with that range twice.
    WTSampleBuffer<T> one, two;
    MakeSignal(&one, 4, 30, 6, 20, 0.1);
    MakeSignal(&two, 4, 30, 6, 20, 0.1);
    ASSERT_TRUE(one.CopyAddWithMatrix(src, matrix, Frames(kAll, 5, 9)));
    ASSERT_TRUE(two.CopyAddWithMatrix(src, matrix, Frames(kAll, 5, 9), Frames(kAll, 5, 9)));
    EXPECT_EQ(ReadBlocks(&one), ReadBlocks(&two));
}

TYPED_TEST(WTSampleBufferSignal, DeinterleavesRawPCMChannelsIntoTheirPairs) {
    using T = TypeParam;
    // 3 channels × 6 frames of signed 16-bit big-endian samples: channel c, frame f holds
    // (c + 1) × 1000 − f × 3000.
    std::vector<uint8_t> bytes;
    // The values run from 3000 down to −14000, so they fit 16 bits, and no two of the 18 samples
    // are equal, so a swapped channel or frame shows up.
    auto value = [](uint32_t c, uint64_t f) { return int(c + 1) * 1000 - int(f) * 3000; };
    for (uint64_t f = 0; f < 6; ++f) {
        for (uint32_t c = 0; c < 3; ++c) {
            // Going through int16_t to uint16_t keeps the two's complement bits and makes the
            // shift bring in zeros. Channel 0 at frame 1 holds −2000, which becomes the bytes F8
            // 30, high byte first.
            const auto v = static_cast<uint16_t>(static_cast<int16_t>(value(c, f)));
            bytes.push_back(uint8_t(v >> 8));
            bytes.push_back(uint8_t(v));
        }
    }
    WKSampleRawPCMData view;
    ASSERT_TRUE(view.AttachPCMData(bytes.data(), 16 | 0x400, 3, 6, 44100.0));

    struct Case {
        const char* name;
        WKSampleRange dest, src;
        bool ok;
        // The destination has two working channels, so all with all leaves the view's third
        // channel unread. A single column goes to the first destination channel alone and is not
        // spread over both.
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        uint64_t destStart, srcStart, count;
    };
    const Case cases[] = {
        {"all with all", kWKSampleRangeAll, Frames(kAll, 1, 5), true, {{0, 0}, {1, 1}}, 0, 1, 5},
        {"one with a column", Frames(1, 2, 3), Frames(2, 0, 6), true, {{1, 2}}, 2, 0, 3},
        {"all with a column", kWKSampleRangeAll, Frames(1, 4, 2), true, {{0, 1}}, 0, 4, 2},
        {"source past the view", kWKSampleRangeAll, Frames(0, 4, 3), false, {}, 0, 0, 0},
        {"channel beyond the view", kWKSampleRangeAll, Frames(3, 0, 1), false, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WTSampleBuffer<T> dest;
        MakeSignal(&dest, 3, 9, 2, 6, 0.1);
        Blocks<T> expected = ReadBlocks(&dest);
        // Each integer is divided by 32768, so −2000 becomes −0.06103515625. Dividing a 16-bit
        // value by a power of two is exact in float as well, so the test can ask for equality.
        for (const auto& [d, s] : c.pairs)
            for (uint64_t k = 0; k < c.count; ++k)
                expected[d][2 + c.destStart + k] =
                    static_cast<T>(value(s, c.srcStart + k)) / T(32768);
        ASSERT_EQ(dest.CopyCastDeinterleavePCMData(view, c.dest, c.src), c.ok);
        EXPECT_EQ(ReadBlocks(&dest), expected);
    }
    WTSampleBuffer<T> whole;
    ASSERT_TRUE(whole.AllocateClean(3, 6, 44100.0));
    ASSERT_TRUE(whole.CopyCastDeinterleavePCMData(view, kWKSampleRangeAll));
    // Channel 2 at frame 5 is 3000 − 15000 = −12000, which gives −0.3662109375.
    EXPECT_EQ(At(whole, 2, 5), static_cast<T>(value(2, 5)) / T(32768));
    EXPECT_FALSE(whole.IsChannelKnownZero(2));
}

// A double source of two channels with `frames` frames, frame f of channel c holding a
// sine, windowed to (windowStart, windowCount).
void MakeResampleSource(WTSampleBuffer<double>* src, uint64_t frames, uint64_t windowStart,
                        uint64_t windowCount) {
    ASSERT_TRUE(src->Allocate(2, frames, 44100.0, false));
    for (uint32_t c = 0; c < 2; ++c)
        for (uint64_t f = 0; f < frames; ++f) *src->SamplePtr(c, f) = std::sin(0.3 * double(f) + c);
    // The frames outside the window keep their sine values, and the resampler reads them as margin
    // around its source range.
    ASSERT_TRUE(src->StackWorkingSubRange(windowStart, windowCount));
}

TYPED_TEST(WTSampleBufferSignal, ResamplesThroughTheKernelOrCopiesAtUnitSteps) {
    using T = TypeParam;
    constexpr uint32_t kNoCopy = WTSampleBuffer<T>::kResampleNoCopy;
    // The kernel needs this many frames on each side of the source range. They may lie outside the
    // window but have to be inside the block.
    EXPECT_EQ(WTSampleBuffer<T>::GetSourceBorderFrameCountNeededToResample(), 28u);
    // Source blocks of 200 frames, windowed from 20 (so a range from 8 starts 28 frames in).
    WTSampleBuffer<double> src;
    MakeResampleSource(&src, 200, 20, 160);
    const double* block = src.SamplePtrConst(0, 0) - src.RealFramePosition();

    // What destination frame k should hold: a copy of block frame first + k (or first + n − 1 − k
    // backwards), or the kernel's value at origin `first` with the given phase and quality.
    struct Expect {
        bool copies;
        bool backwards;
        // For a copy this is the lowest frame copied, in either direction. For the kernel running
        // backwards it is the frame just after the source range: 20 + 8 + 30 = 58.
        uint64_t first;
        double phase = 0;
        uint32_t quality = 0;
    };
    struct Case {
        const char* name;
        uint64_t n;
        WKSampleRange src;
        double step, phase;
        uint32_t flags;
        Expect expect;
    };
    // A step of 1.0000004 is near enough to 1 to be copied, with the phase rounded: 0.6 moves the
    // start from frame 28 to 29. Its source range has 41 frames because 40 × 1.0000004 rounds up
    // to 41. kNoCopy forces the kernel at step 1, and the 2 and 4 in the flags reach it as the
    // quality. A phase 0.000005 away from 0 or 1 snaps to a whole frame.
    const Case cases[] = {
        {"unit step copies", 40, Frames(0, 8, 40), 1.0, 0.0, 0, {true, false, 28, 0, 0}},
        {"copies the nearer frame", 40, Frames(0, 8, 41), 1.0000004, 0.6, 0, {true, false, 29}},
        {"step −1 reverses", 40, Frames(0, 8, 40), -1.0, 0.2, 0, {true, true, 28, 0, 0}},
        {"unit step kernel", 40, Frames(0, 8, 40), 1.0, 0.0, kNoCopy | 4, {false, false, 28, 0, 4}},
        {"half step", 40, Frames(0, 8, 20), 0.5, 0.3, 2, {false, false, 28, 0.3, 2}},
        {"phase near 1: next frame", 40, Frames(0, 8, 20), 0.5, 0.999995, 0, {false, false, 29}},
        {"phase near 0: the frame", 40, Frames(0, 8, 20), 0.5, 0.000005, 0, {false, false, 28}},
        {"backwards", 40, Frames(0, 8, 30), -0.75, 0.25, 4, {false, false, 58, 0.25, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WTSampleBuffer<T> dest;
        ASSERT_TRUE(dest.AllocateClean(1, c.n, 48000.0));
        // Starting from the opposite value shows that the call writes the flag in both outcomes.
        bool copied = !c.expect.copies;
        ASSERT_TRUE(dest.CopyCastResample(src, kWKSampleRangeAll, c.src, c.step, c.phase, c.flags,
                                          &copied));
        EXPECT_EQ(copied, c.expect.copies);
        EXPECT_FALSE(dest.IsChannelKnownZero(0));
        std::vector<T> expected(c.n);
        if (c.expect.copies) {
            for (uint64_t k = 0; k < c.n; ++k) {
                // Backwards, destination frame 0 takes block frame 28 + 39 = 67 and frame 39 takes
                // block frame 28.
                const uint64_t f = c.expect.backwards ? c.n - 1 - k : k;
                expected[k] = static_cast<T>(block[c.expect.first + f]);
            }
        } else {
            // The kernel gets a pointer to its origin and reads on both sides of it, which is why
            // the margin has to exist. Calling it directly means that the loop tests the origin,
            // phase and quality chosen by the buffer, not the kernel's own arithmetic.
            WKSig::CopyCastResample_Shannon(expected.data(), c.n, block + c.expect.first, c.step,
                                            c.expect.phase, c.expect.quality);
        }
        for (uint64_t k = 0; k < c.n; ++k) ASSERT_EQ(At(dest, 0, k), expected[k]) << k;
    }

    // Step 1 through the kernel reproduces the source.
    WTSampleBuffer<double> wide;
    ASSERT_TRUE(wide.Allocate(2, 40, 48000.0, false));
    bool copied = true;
    // Without kNoCopy a step of 1 would be copied and the kernel would not run. Its result is
    // computed from many weighted samples and carries rounding, hence the tolerance of 1e-12
    // below.
    ASSERT_TRUE(wide.CopyCastResample(src, kWKSampleRangeAll, Frames(kAll, 8, 40), 1.0, 0, kNoCopy,
                                      &copied));
    EXPECT_FALSE(copied);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint64_t k = 0; k < 40; ++k)
            EXPECT_NEAR(At(wide, c, k), At(src, c, 8 + k), 1e-12) << c << " " << k;
}

TYPED_TEST(WTSampleBufferSignal, ResamplingRefusesWhatTheKernelCannotRead) {
    using T = TypeParam;
    // Blocks of 200 frames, the window from frame 20 to 180.
    WTSampleBuffer<double> src;
    MakeResampleSource(&src, 200, 20, 160);
    struct Case {
        const char* name;
        uint64_t n;
        WKSampleRange src;
        double step, phase;
        bool ok;
    };
    // A range start of 8 in a window from 20 leaves 28 frames before it, and a start of 7 leaves
    // 27. At the far end, 20 + 142 + 10 = 172 leaves 28 of the 200. The phase has to be at least 0
    // and below 1, and the source range has to hold n × |step| frames, rounded up.
    const Case cases[] = {
        {"28 frames of margin", 10, Frames(0, 8, 10), 1.0, 0.0, true},
        {"27 frames of margin", 10, Frames(0, 7, 10), 1.0, 0.0, false},
        {"28 frames of margin after", 10, Frames(0, 142, 10), 1.0, 0.0, true},
        {"27 frames of margin after", 10, Frames(0, 143, 10), 1.0, 0.0, false},
        {"source shorter than the body", 10, Frames(0, 8, 9), 1.0, 0.0, false},
        {"NaN phase", 10, Frames(0, 8, 10), 1.0, kNaN, false},
        {"phase 1", 10, Frames(0, 8, 10), 1.0, 1.0, false},
        {"negative phase", 10, Frames(0, 8, 10), 0.5, -0.1, false},
        {"infinite step", 10, Frames(0, 8, 10), kInf, 0.0, false},
        {"NaN step", 10, Frames(0, 8, 10), kNaN, 0.0, false},
        {"step beyond 63 bits", 10, Frames(0, 8, 10), 1e300, 0.0, false},
        {"source channel beyond the working set", 10, Frames(2, 8, 10), 1.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WTSampleBuffer<T> dest;
        ASSERT_TRUE(dest.Allocate(2, c.n, 48000.0, false));
        FillRamp(&dest, T(5));
        const Blocks<T> before = ReadBlocks(&dest);
        bool copied = false;
        EXPECT_EQ(dest.CopyCastResample(src, kWKSampleRangeAll, c.src, c.step, c.phase, 0, &copied),
                  c.ok);
        if (!c.ok) {
            EXPECT_EQ(ReadBlocks(&dest), before);
        }
        // The accepted cases have step 1 and are plain copies, so the flag turns true for them; a
        // refusal leaves it false.
        EXPECT_EQ(copied, c.ok);
    }

    // A body below 2 frames zero-fills the destination and leaves copied alone.
    WTSampleBuffer<T> one;
    ASSERT_TRUE(one.Allocate(1, 1, 48000.0, false));
    *one.SamplePtr(0, 0) = T(3);
    bool copied = true;
    // The body for one frame at step 0.5 is 0.5 rounded up to 1, too short to resample, yet the
    // call still succeeds. The 3 stored before makes the written 0 visible.
    EXPECT_TRUE(
        one.CopyCastResample(src, kWKSampleRangeAll, Frames(0, 8, 1), 0.5, 0.0, 0, &copied));
    EXPECT_EQ(At(one, 0, 0), T(0));
    EXPECT_TRUE(copied);

    // The counts a caller asks for before fetching its source.
    WTSampleBuffer<T> dest;
    ASSERT_TRUE(dest.Allocate(1, 100, 48000.0, false));
    uint64_t border = 0, body = 0, total = 0;
    // The sign of the step does not matter here: 100 × 0.91875 = 91.875 rounds up to 92, and a
    // border of 28 on each side makes 148. An infinite step gives false and resets the total to 0.
    ASSERT_TRUE(dest.ComputeSourceFrameCountNeededToResample(-0.91875, &border, &body, &total));
    EXPECT_EQ(border, 28u);
    EXPECT_EQ(body, 92u);
    EXPECT_EQ(total, 148u);
    EXPECT_FALSE(dest.ComputeSourceFrameCountNeededToResample(kInf, &border, &body, &total));
    EXPECT_EQ(total, 0u);
}

}  // namespace
