/*
 * Exercises frame ranges and the multichannel sample buffer they address: resolving and shifting
 * ranges, allocation limits, stacked windows, in-place edits and copies between buffers. Tables of
 * cases cover the edges of single operations, with ramp-filled buffers giving each sample a
 * predictable value. The buffer's known-zero marks run through much of it, because a marked
 * channel is not cleared again and a stale mark would leave old samples in place. The last test
 * therefore applies thousands of random operations to one buffer and compares marks with samples
 * after each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "sound/buffers/WKSampleRange.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/signal/WKGainMatrix.h"
#include "sound/signal/WKSampleRawPCMData.h"
#include "tests/sound/SampleBufferTestSupport.h"

namespace {

constexpr uint32_t kAll = WKSampleRange::kAllChannels;
constexpr uint64_t kToEnd = WKSampleRange::kToTheEnd;

// Builds a range for all channels whose frames are given as fractions of the length. The zero
// start and count are placeholders until the interval is resolved against a real frame count.
WKSampleRange Norm(double begin, double end) {
    return WKSampleRange{kAll, 0, 0, true, ZKNormIntv{begin, end}};
}

// Each row pairs a range with a channel and frame count. A fractional range must come out as
// frames: 0.25 to 0.5 of 1000 becomes start 250, count 250. An end of 1.00001 is tolerated and cut
// back to the last frame, while a begin of -0.00002 is refused. The to-the-end count is refused
// from start 10. For the start near 2^64, adding the count of 2 would wrap to 1, so a plain sum
// compared with 512 would wrongly pass.
TEST(WKSampleRange, CheckResolvesRangesAgainstTheWorkingShape) {
    struct Case {
        const char* name;
        WKSampleRange range;
        uint32_t channels;
        uint64_t frames;
        bool ok;
        uint64_t start;
        uint64_t count;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"all", kWKSampleRangeAll, 2, 512, true, 0, 512},
        {"to the end from 10", Frames(0, 10, kToEnd), 2, 512, false, 0, 0},
        {"explicit tail", Frames(1, 10, 502), 2, 512, true, 10, 502},
        {"one frame too many", Frames(1, 10, 503), 2, 512, false, 0, 0},
        {"channel equal to the working count", Frames(2, 0, 1), 2, 512, false, 0, 0},
        {"start near 2^64", Frames(0, ~0ull, 2), 2, 512, false, 0, 0},
        {"quarter to half", Norm(0.25, 0.5), 1, 1000, true, 250, 250},
        {"half to just over 1", Norm(0.5, 1.00001), 1, 1000, true, 500, 500},
        {"begin below the slack", Norm(-0.00002, 1), 1, 1000, false, 0, 0},
        {"begin after end", Norm(0.6, 0.4), 1, 1000, false, 0, 0},
        {"NaN begin", Norm(nan, 1), 1, 1000, false, 0, 0},
        {"no frames", Norm(0.2, 0.7), 1, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check rewrites the range it is given, so it works on a copy of the constant table
        // row.
        WKSampleRange r = c.range;
        ASSERT_EQ(WKSampleRangeCheckShape(&r, c.channels, c.frames), c.ok);
        // Start and count are compared only after success; the zeros in the refused rows are
        // fillers, not expectations.
        if (!c.ok) continue;
        EXPECT_EQ(r.startFrame, c.start);
        EXPECT_EQ(r.frameCount, c.count);
    }
}

TEST(WKSampleRange, ShiftedKeepsChannelAndCountOrGivesTheNullRange) {
    const WKSampleRange r = Frames(1, 5, 7).Shifted(3);
    EXPECT_EQ(r.channel, 1u);
    EXPECT_EQ(r.startFrame, 8u);
    EXPECT_EQ(r.frameCount, 7u);
    // Frame 2 shifted by -3 would land at -1, which an unsigned start cannot hold, so the result
    // is channel 0 with no frames.
    const WKSampleRange below = Frames(1, 2, 7).Shifted(-3);
    EXPECT_EQ(below.channel, 0u);
    EXPECT_EQ(below.frameCount, 0u);
    // An unresolved fractional range has no frame position to shift, so it too gives an empty
    // range. It must be resolved first.
    EXPECT_EQ(Norm(0, 1).Shifted(1).frameCount, 0u);
    WKSampleRange norm = Norm(0.5, 1);
    // Resolving against 10 frames turns 0.5 into start 5 and clears the flag, so the range then
    // counts as a plain frame range.
    EXPECT_TRUE(norm.ResolveNormIntv(10));
    EXPECT_FALSE(norm.normalized);
    EXPECT_EQ(norm.startFrame, 5u);
}

// The rows sit on or beyond the limits: 2^30 floats of 4 bytes and 2^29 doubles of 8 bytes both
// make exactly 2^32 bytes. Two channels of 2^62 floats make 2^65 bytes, which wraps to 0 in 64
// bits, so a size check done after the multiplication would accept them.
TEST(WTSampleBuffer, AllocateRefusesShapesBeyondTheMarksAndTheBlockSize) {
    struct Case {
        const char* name;
        uint32_t channels;
        uint64_t frames;
        bool isDouble;
    };
    const Case cases[] = {
        {"65 channels", 65, 4, false},
        {"float block of 2^32 bytes", 1, 1ull << 30, false},
        {"double block of 2^32 bytes", 1, 1ull << 29, true},
        {"frames × size beyond 64 bits", 2, 1ull << 62, false},
        {"largest frame count", 1, ~0ull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Generic so that float and double buffers share the checks. An ASSERT failing in here
        // returns from the lambda only, not from the test.
        auto check = [&](auto& buffer) {
            // Starts from a valid block, so the refusal must also drop the old shape and memory
            // instead of leaving the earlier 2 by 16 buffer usable.
            ASSERT_TRUE(buffer.AllocateClean(2, 16, 8000.0));
            EXPECT_FALSE(buffer.AllocateClean(c.channels, c.frames, 44100.0));
            EXPECT_EQ(buffer.TotalChannelCount(), 0u);
            EXPECT_EQ(buffer.TotalFrameCount(), 0u);
            EXPECT_EQ(buffer.UsedMemory(), 0u);
            EXPECT_TRUE(buffer.IsEmpty());
            // Nothing for the operations to touch.
            EXPECT_TRUE(buffer.Zeroset(kWKSampleRangeAll));
            EXPECT_EQ(buffer.SamplePtr(0, 0), nullptr);
        };
        if (c.isDouble) {
            WTSampleBuffer<double> buffer;
            check(buffer);
        } else {
            WTSampleBuffer<float> buffer;
            check(buffer);
        }
    }
    // 64 channels is the largest count accepted, so channel 63 is the last one that needs a mark.
    // It is set by the clean allocation, dropped by SamplePtr and set again by Zeroset.
    WTSampleBuffer<float> widest;
    ASSERT_TRUE(widest.AllocateClean(64, 4, 8000.0));
    EXPECT_TRUE(widest.IsChannelKnownZero(63));
    *widest.SamplePtr(63, 3) = 1.0f;
    EXPECT_FALSE(widest.IsChannelKnownZero(63));
    EXPECT_TRUE(widest.Zeroset(kWKSampleRangeAll));
    EXPECT_EQ(At(widest, 63, 3), 0.0f);
    EXPECT_TRUE(widest.IsChannelKnownZero(63));
}

TEST(WTSampleBuffer, AllocateShapesAndKeepsBlocksOfTheSameShape) {
    WTSampleBuffer<float> buffer;
    // An empty shape reports failure, yet the sample rate is still stored.
    EXPECT_FALSE(buffer.Allocate(0, 0, 48000.0, false));
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.SampleRate(), 48000.0);

    ASSERT_TRUE(buffer.Allocate(2, 100, 44100.0, false));
    EXPECT_EQ(buffer.UsedMemory(), 2u * 100u * sizeof(float));
    EXPECT_EQ(buffer.SampleCount(), 200u);
    FillRamp(&buffer, 1.0f);
    const float* block = buffer.SamplePtrConst(1, 0);
    // This window must not outlive the next allocation: the frame count is expected to be 100
    // again, not 20.
    ASSERT_TRUE(buffer.StackWorkingSubRange(10, 20));
    // The same shape reuses the block, which the pointer comparison proves. The ramp still in it
    // must therefore be cleared, and the new rate stored.
    ASSERT_TRUE(buffer.AllocateClean(2, 100, 22050.0));
    EXPECT_EQ(buffer.SamplePtrConst(1, 0), block);
    EXPECT_EQ(buffer.FrameCount(), 100u);
    EXPECT_EQ(buffer.SampleRate(), 22050.0);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_TRUE(buffer.IsChannelKnownZero(c));
        for (uint64_t f = 0; f < 100; ++f) EXPECT_EQ(At(buffer, c, f), 0.0f);
    }
    EXPECT_EQ(buffer.BufferDuration(), 100.0 / 22050.0);

    WTSampleBuffer<double> windowed;
    // An empty window can be stacked even before anything is allocated. Allocating afterwards
    // discards it, so all 10 frames are visible and nothing is left to unstack.
    ASSERT_TRUE(windowed.StackWorkingSubRange(0, 0));
    ASSERT_TRUE(windowed.Allocate(2, 10, 8000.0, false));
    EXPECT_EQ(windowed.FrameCount(), 10u);
    EXPECT_FALSE(windowed.UnstackWorkingSubRange());

    WTSampleBuffer<double> silentShape;
    // Three channels without frames are accepted, unlike the 0 by 0 shape above. The channel count
    // is kept although the buffer counts as empty.
    EXPECT_TRUE(silentShape.Allocate(3, 0, 8000.0, true));
    EXPECT_TRUE(silentShape.IsEmpty());
    EXPECT_EQ(silentShape.TotalChannelCount(), 3u);
    buffer.SetUserFlag(7);
    // Freeing resets the shape and the sample rate but keeps the user flag.
    buffer.Free();
    EXPECT_EQ(buffer.UserFlag(), 7);
    EXPECT_EQ(buffer.TotalChannelCount(), 0u);
    EXPECT_EQ(buffer.SampleRate(), 0.0);
}

TEST(WTSampleBuffer, ZerosetSkipsMarkedChannelsAndMarksWholeWindows) {
    WTSampleBuffer<float> buffer;
    ASSERT_TRUE(buffer.Allocate(2, 512, 8000.0, false));
    FillRamp(&buffer, 1.0f);
    // Clearing 10 of 512 frames must not mark the channel, since the rest still holds the ramp:
    // frame 10 keeps 1 + 10 = 11.
    EXPECT_TRUE(buffer.Zeroset(Frames(0, 0, 10)));
    EXPECT_FALSE(buffer.IsChannelKnownZero(0));
    EXPECT_EQ(At(buffer, 0, 10), 11.0f);
    EXPECT_TRUE(buffer.Zeroset(kWKSampleRangeAll));
    EXPECT_TRUE(buffer.IsChannelKnownZero(0));
    EXPECT_TRUE(buffer.IsChannelKnownZero(1));

    // A write that bypasses the marks shows that a marked channel is not cleared again.
    const_cast<float*>(buffer.SamplePtrConst(1, 5))[0] = 9.0f;
    EXPECT_TRUE(buffer.Zeroset(kWKSampleRangeAll));
    EXPECT_EQ(At(buffer, 1, 5), 9.0f);
    // SamplePtr drops the mark, so the next Zeroset clears the channel.
    *buffer.SamplePtr(1, 5) = 9.0f;
    EXPECT_TRUE(buffer.Zeroset(kWKSampleRangeAll));
    EXPECT_EQ(At(buffer, 1, 5), 0.0f);
}

// Window starts add up and limits are those of the enclosing window: 5 inside a window at 10 is
// frame 15 of the block. Asking for 50 frames from 1 needs 51, one more than the window has, and
// is refused.
TEST(WTSampleBuffer, WindowsStackRelativeAndUnstackBack) {
    WTSampleBuffer<float> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 512, 8000.0));
    const float* base = buffer.SamplePtrConst(0, 0);
    ASSERT_TRUE(buffer.StackWorkingSubRange(10, 100));
    ASSERT_TRUE(buffer.StackWorkingSubRange(5, 50));
    EXPECT_EQ(buffer.RealFramePosition(), 15u);
    EXPECT_EQ(buffer.FrameCount(), 50u);
    EXPECT_EQ(buffer.SamplePtr(0, 0), base + 15);
    // Frame 50 exists in the block but lies just past the window, so no pointer is given.
    EXPECT_EQ(buffer.SamplePtr(0, 50), nullptr);
    EXPECT_FALSE(buffer.StackWorkingSubRange(1, 50));
    EXPECT_TRUE(buffer.UnstackWorkingSubRange());
    EXPECT_TRUE(buffer.UnstackWorkingSubRange());
    EXPECT_EQ(buffer.RealFramePosition(), 0u);
    EXPECT_EQ(buffer.FrameCount(), 512u);
    EXPECT_FALSE(buffer.UnstackWorkingSubRange());

    // Fills the stack to its depth of nine, each window one frame shorter than the last. That
    // leaves 503 frames, so the refusals that follow come from the depth and not from a lack of
    // frames.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(buffer.StackWorkingSubRange(1, buffer.FrameCount() - 1));
    EXPECT_FALSE(buffer.StackWorkingSubRange(0, 1));
    EXPECT_FALSE(buffer.StackWorkingSubRange(ZKNormIntv{0, 1}));
    buffer.ResetAllWorkingSubRanges();
    EXPECT_EQ(buffer.FrameCount(), 512u);
    // Fractions apply to the current frame count: 0.5 of 512 is 256 and 0.75 is 384, which leaves
    // 128 frames.
    ASSERT_TRUE(buffer.StackWorkingSubRange(ZKNormIntv{0.5, 0.75}));
    EXPECT_EQ(buffer.RealFramePosition(), 256u);
    EXPECT_EQ(buffer.FrameCount(), 128u);

    // With false, a count above the allocated two is refused; with true, it is lowered to two and
    // accepted.
    EXPECT_FALSE(buffer.SetWorkingChannelCount(3, false));
    EXPECT_TRUE(buffer.SetWorkingChannelCount(3, true));
    EXPECT_EQ(buffer.ChannelCount(), 2u);
    EXPECT_TRUE(buffer.SetWorkingChannelCount(1, false));
    EXPECT_EQ(buffer.SamplePtr(1, 0), nullptr);
    EXPECT_EQ(buffer.ResetWorkingChannelCount(), 2u);
}

// Moving 10 frames by 3 makes source and target overlap in frames 3 to 9, so a plain forward copy
// would overwrite samples before reading them.
TEST(WTSampleBuffer, MoveShiftsFramesOrNothing) {
    WTSampleBuffer<double> buffer;
    ASSERT_TRUE(buffer.Allocate(1, 20, 8000.0, false));
    FillRamp(&buffer, 0.0);
    EXPECT_TRUE(buffer.Move(3, Frames(0, 0, 10)));
    for (uint64_t f = 0; f < 10; ++f) EXPECT_EQ(At(buffer, 0, f + 3), static_cast<double>(f));
    EXPECT_EQ(At(buffer, 0, 0), 0.0);
    EXPECT_EQ(At(buffer, 0, 13), 13.0);

    FillRamp(&buffer, 0.0);
    // Frame 2 moved by -3 would start before the buffer. The call still returns true and changes
    // nothing, whereas running past the end (15 + 10 > 20) returns false.
    EXPECT_TRUE(buffer.Move(-3, Frames(0, 2, 5)));
    for (uint64_t f = 0; f < 20; ++f) EXPECT_EQ(At(buffer, 0, f), static_cast<double>(f));
    EXPECT_FALSE(buffer.Move(15, Frames(0, 0, 10)));
}

TEST(WTSampleBuffer, ClipAndReverseWorkInPlace) {
    WTSampleBuffer<float> buffer;
    ASSERT_TRUE(buffer.Allocate(1, 4, 8000.0, false));
    float* p = buffer.SamplePtr(0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p[0] = 1.5f;
    p[1] = -2.0f;
    p[2] = 0.5f;
    p[3] = nan;
    // Equal bounds leave no interval to clip to: the call succeeds and 1.5 stays as it is. NaN
    // also passes through the real clip below unchanged.
    EXPECT_TRUE(buffer.ApplyClip(1, 1, kWKSampleRangeAll));
    EXPECT_EQ(p[0], 1.5f);
    EXPECT_TRUE(buffer.ApplyClip(-1, 1, kWKSampleRangeAll));
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[1], -1.0f);
    EXPECT_EQ(p[2], 0.5f);
    EXPECT_TRUE(std::isnan(p[3]));
    // Reverses the first three frames only, so the NaN in frame 3 stays out of the comparison.
    EXPECT_TRUE(buffer.Reverse(Frames(0, 0, 3)));
    EXPECT_EQ(p[0], 0.5f);
    EXPECT_EQ(p[2], 1.0f);
}

// Channels are paired upwards from each side's first selected channel, and copying ends when
// either side runs out. All with one therefore writes a single channel: source channel 1 goes to
// destination 0, and there is no source channel 2 for destination 1.
TEST(WTSampleBuffer, CopiesWalkChannelPairs) {
    struct Case {
        const char* name;
        uint32_t destChannel;
        uint32_t srcChannel;
        // The source channel each destination channel holds afterwards, −1 for untouched.
        int expected[3];
    };
    const Case cases[] = {
        {"all with all", kAll, kAll, {0, 1, -1}},
        {"all with one", kAll, 1, {1, -1, -1}},
        {"one with all", 2, kAll, {-1, -1, 0}},
        {"one with one", 1, 0, {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WTSampleBuffer<float> src;
        ASSERT_TRUE(src.Allocate(2, 8, 8000.0, false));
        FillRamp(&src, 1.0f);
        WTSampleBuffer<float> dest;
        ASSERT_TRUE(dest.AllocateClean(3, 6, 8000.0));
        EXPECT_TRUE(dest.Copy(src, Frames(c.destChannel, 0, kToEnd), Frames(c.srcChannel, 2, 6)));
        for (uint32_t ch = 0; ch < 3; ++ch) {
            for (uint64_t f = 0; f < 6; ++f) {
                // The ramp adds 1000 per channel and 1 per frame, and the source range starts at
                // frame 2. Source channel 1 thus gives 1 + 1000 + 2 = 1003 at destination frame 0.
                const float want = c.expected[ch] < 0
                                       ? 0.0f
                                       : 1.0f + static_cast<float>(c.expected[ch] * 1000 + 2 + f);
                EXPECT_EQ(At(dest, ch, f), want);
            }
            // Marks stay only on the channels that were not written.
            EXPECT_EQ(dest.IsChannelKnownZero(ch), c.expected[ch] < 0);
        }
    }
}

TEST(WTSampleBuffer, AddReverseAndCastCopies) {
    WTSampleBuffer<double> src;
    ASSERT_TRUE(src.Allocate(1, 4, 8000.0, false));
    FillRamp(&src, 0.1);
    WTSampleBuffer<double> dest;
    ASSERT_TRUE(dest.Allocate(1, 4, 8000.0, false));
    FillRamp(&dest, 1.0);
    EXPECT_TRUE(dest.CopyAdd(src, kWKSampleRangeAll));
    EXPECT_EQ(At(dest, 0, 3), 4.0 + 3.1);
    EXPECT_TRUE(dest.CopyReversed(src, kWKSampleRangeAll));
    EXPECT_EQ(At(dest, 0, 0), 3.1);
    EXPECT_EQ(At(dest, 0, 3), 0.1);

    WTSampleBuffer<float> narrow;
    ASSERT_TRUE(narrow.Allocate(1, 4, 8000.0, false));
    EXPECT_TRUE(narrow.CopyCast(src, kWKSampleRangeAll, kWKSampleRangeAll));
    // 2.1 has no exact binary form, so narrowing rounds it. Casting back to double keeps the
    // rounded value, which is why the later check compares with the float and not with 2.1.
    EXPECT_EQ(At(narrow, 0, 2), static_cast<float>(2.1));
    WTSampleBuffer<double> wide;
    ASSERT_TRUE(wide.Allocate(1, 4, 8000.0, false));
    EXPECT_TRUE(wide.CopyCast(narrow, kWKSampleRangeAll, kWKSampleRangeAll));
    EXPECT_EQ(At(wide, 0, 2), static_cast<double>(static_cast<float>(2.1)));
    // Four frames from frame 1 need five, but the destination has four, so the range is refused.
    EXPECT_FALSE(wide.CopyCast(narrow, Frames(0, 1, 4), kWKSampleRangeAll));
}

// Applies random operations through random windows and checks after each that no channel marked
// as known-zero holds a sample that is not 0 in the current window.
TEST(WTSampleBuffer, NoChannelIsMarkedZeroWhileItHoldsASample) {
    // A fixed seed makes a failing step repeatable with the same build. The distribution's
    // algorithm is left to the standard library, so another toolchain may run a different
    // sequence.
    std::mt19937 random(20261214);
    // Returns a number below the limit, or 0 for a limit of 0. Without that case, below - 1 would
    // wrap and the distribution would cover the whole 64-bit range.
    auto pick = [&](uint64_t below) {
        return below == 0 ? 0 : std::uniform_int_distribution<uint64_t>(0, below - 1)(random);
    };
    WTSampleBuffer<float> buffer;
    ASSERT_TRUE(buffer.AllocateClean(4, 64, 8000.0));
    WTSampleBuffer<float> source;
    ASSERT_TRUE(source.Allocate(4, 64, 8000.0, false));
    FillRamp(&source, 1.0f);
    // Serves only as a donor of a window for CopyWorkingSubRanges; its samples are not used.
    WTSampleBuffer<float> windows;
    ASSERT_TRUE(windows.AllocateClean(4, 64, 8000.0));
    ASSERT_TRUE(windows.StackWorkingSubRange(8, 40));
    // A resampling source with its margins outside the window.
    WTSampleBuffer<double> wide;
    ASSERT_TRUE(wide.Allocate(4, 64 + 56, 8000.0, false));
    FillRamp(&wide, 0.5);
    ASSERT_TRUE(wide.StackWorkingSubRange(28, 64));
    WKGainMatrix matrix;
    ASSERT_TRUE(matrix.Allocate(4, 4));
    std::vector<uint8_t> pcm(4 * 64 * 2);
    for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<uint8_t>(k * 37);
    WKSampleRawPCMData view;
    ASSERT_TRUE(view.AttachPCMData(pcm.data(), 16, 4, 64, 8000.0));
    // Gains and fade positions, some of which write zeros.
    const double values[] = {0.0, 0.0000005, 0.5, 1.0, 1.5};
    auto value = [&]() { return values[pick(5)]; };

    // Start and count stay within the current window: with 64 frames, a start of 64 leaves
    // pick(1), so a count of 0. The channel can equal the working count, one past the last, so
    // that refused calls are mixed in as well.
    auto randomRange = [&]() {
        const uint64_t n = buffer.FrameCount();
        const uint64_t start = pick(n + 1);
        const uint32_t channel =
            pick(3) == 0 ? kAll : static_cast<uint32_t>(pick(buffer.ChannelCount() + 1));
        return Frames(channel, start, pick(n - start + 1));
    };
    int marked = 0;
    for (int step = 0; step < 20000; ++step) {
        // The limit must match the number of cases, or a new one would not be reached. Results are
        // ignored because a refused operation is a valid step too: the marks must hold either way.
        switch (pick(23)) {
            case 0:
                buffer.Zeroset(kWKSampleRangeAll);
                break;
            case 1:
                buffer.Zeroset(randomRange());
                break;
            case 2:
                buffer.Copy(source, randomRange(), randomRange());
                break;
            case 3:
                buffer.CopyAdd(source, randomRange(), randomRange());
                break;
            case 4:
                buffer.Move(static_cast<int>(pick(9)) - 4, randomRange());
                break;
            case 5:
                buffer.Reverse(randomRange());
                break;
            case 6:
                buffer.ApplyClip(0.5, 2.0, randomRange());
                break;
            case 7: {
                const uint64_t n = buffer.FrameCount();
                const uint64_t start = pick(n + 1);
                buffer.StackWorkingSubRange(start, pick(n - start + 1));
                break;
            }
            case 8:
                // Widening the window can bring samples back into view, so a mark earned in the
                // narrow window must not survive if they are not zero.
                buffer.UnstackWorkingSubRange();
                break;
            case 9:
                buffer.SetWorkingChannelCount(static_cast<uint32_t>(pick(5)), false);
                break;
            case 10:
                // The pointer is null when the random position lies outside the working channels
                // or the window, so the write must be conditional.
                if (float* p = buffer.SamplePtr(static_cast<uint32_t>(pick(4)), pick(64)))
                    *p = 3.0f;
                break;
            case 11:
                if (pick(2) == 0)
                    buffer.CopyWorkingSubRanges(windows);
                else
                    buffer.ResetAllWorkingSubRanges();
                break;
            case 12:
                buffer.ApplyGain(value(), randomRange());
                break;
            case 13:
                buffer.ApplyGain(value(), value(), randomRange());
                break;
            case 14:
                buffer.ApplyFadeIn(value(), value(), randomRange());
                break;
            case 15:
                buffer.ApplyFadeOut(value(), value(), randomRange());
                break;
            case 16:
                buffer.FillWithNoise(value(), randomRange());
                break;
            case 17:
                buffer.CopyWithGain(source, value(), randomRange(), randomRange());
                break;
            case 18:
                buffer.CopyAddWithGain(source, value(), randomRange(), randomRange());
                break;
            case 19:
                buffer.CopyAddWithXFade(source, value(), value(), randomRange(), randomRange());
                break;
            case 20: {
                // The matrix follows the working channel count, which other steps change, against
                // the four source channels.
                matrix.SetSize(buffer.ChannelCount(), 4);
                matrix.DistributePanoramics(static_cast<uint32_t>(pick(4)), 0, value() - 0.5);
                const WKSampleRange r = randomRange();
                buffer.CopyAddWithMatrix(source, matrix, Frames(kAll, r.startFrame, r.frameCount),
                                         kWKSampleRangeAll);
                break;
            }
            case 21:
                buffer.CopyCastDeinterleavePCMData(view, randomRange(), randomRange());
                break;
            case 22: {
                const double steps[] = {1.0, -1.0, 0.5, -0.7, 2.0};
                buffer.CopyCastResample(wide, randomRange(), Frames(kAll, 0, 64), steps[pick(5)],
                                        0.25, static_cast<uint32_t>(pick(2)) << 8, nullptr);
                break;
            }
        }
        // Lifts the channel limit for the check, so that channels hidden by it are inspected too,
        // then restores it below for the next step. The window is left alone because a mark speaks
        // only for the frames inside it.
        const uint32_t working = buffer.ChannelCount();
        buffer.ResetWorkingChannelCount();
        for (uint32_t c = 0; c < buffer.TotalChannelCount(); ++c) {
            if (!buffer.IsChannelKnownZero(c)) continue;
            ++marked;
            for (uint64_t f = 0; f < buffer.FrameCount(); ++f)
                ASSERT_EQ(At(buffer, c, f), 0.0f) << "step " << step << " channel " << c;
        }
        buffer.SetWorkingChannelCount(working, false);
    }
    // The run must have exercised the marks, or it proves nothing.
    EXPECT_GT(marked, 1000);
}

}  // namespace
