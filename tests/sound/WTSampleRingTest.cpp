/*
 * Checks the interleaved sample buffer and the ring buffer against values worked out by hand, and
 * the ring also against a simple model. The hand-made samples encode their channel and frame, so a
 * wrong column, offset or wrap shows up as a wrong number. Ring data goes in through PushFrames
 * from a planar block and comes out through PeekFrames into another, while the read and written
 * positions decide how much may be pushed or peeked. The last test repeats this with random calls
 * and compares return values, samples and positions after every step.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <random>

#include "sound/buffers/WKSampleRange.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleCircular.h"
#include "sound/buffers/WTSampleInterleaved.h"
#include "tests/sound/SampleBufferTestSupport.h"

namespace {

constexpr uint32_t kAll = WKSampleRange::kAllChannels;

TEST(WTSampleInterleaved, AllocateRefusesEmptyAndOversizedShapes) {
    struct Case {
        const char* name;
        uint32_t channels;
        uint64_t frames;
        bool ok;
        bool empty;
    };
    // The limit is on bytes: 2 × 2^29 floats of 4 bytes are exactly 2^32 and refused, while 2^30 −
    // 1 floats take 2^32 − 4 bytes and pass. 4 × 2^62 samples wrap to 0 in 64 bits, so a check of
    // the bare product would take that shape for an empty one.
    const Case cases[] = {
        {"nothing", 0, 0, false, true},
        {"channels without frames", 2, 0, true, true},
        {"stereo", 2, 10, true, false},
        {"block of 2^32 bytes", 2, 1ull << 29, false, true},
        {"samples beyond 64 bits", 4, 1ull << 62, false, true},
        {"largest block", 1, (1ull << 30) - 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WTSampleInterleaved<float> buffer;
        // The buffer already holds a block, so a refused Allocate must also give up the old one
        // and not just fail to make a new one.
        ASSERT_TRUE(buffer.AllocateClean(1, 4, 8000.0));
        EXPECT_EQ(buffer.Allocate(c.channels, c.frames, 44100.0, false), c.ok);
        EXPECT_EQ(buffer.IsEmpty(), c.empty);
        EXPECT_EQ(buffer.UsedMemory(), c.ok ? c.channels * c.frames * sizeof(float) : 0u);
        if (!c.ok) {
            EXPECT_EQ(buffer.ChannelCount(), 0u);
            EXPECT_EQ(buffer.FramePtr(0), nullptr);
        }
    }
    WTSampleInterleaved<double> fresh;
    EXPECT_FALSE(fresh.Allocate(0, 0, 48000.0, true));
    // The sample rate is taken over even when the shape is refused.
    EXPECT_EQ(fresh.SampleRate(), 48000.0);
}

TEST(WTSampleInterleaved, InterleavesAndDeinterleavesColumns) {
    WTSampleBuffer<double> planar;
    ASSERT_TRUE(planar.Allocate(2, 3, 8000.0, false));
    // The ramp gives channel c, frame f the value start + 1000 × c + f, so 1002 is channel 1,
    // frame 1.
    FillRamp(&planar, 1.0);
    WTSampleInterleaved<float> frames;
    ASSERT_TRUE(frames.AllocateClean(2, 3, 8000.0));
    EXPECT_TRUE(frames.CopyCastInterleave(planar, kWKSampleRangeAll, kWKSampleRangeAll));
    const float expected[] = {1, 1001, 2, 1002, 3, 1003};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frames.FramePtrConst(0)[i], expected[i]);

    frames.Zeroset();
    // Writes planar channel 0 into column 1; column 0 keeps the zeros set just before.
    EXPECT_TRUE(frames.CopyCastInterleave(planar, Frames(1, 0, 3), Frames(0, 0, 3)));
    const float odd[] = {0, 1, 0, 2, 0, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frames.FramePtrConst(0)[i], odd[i]);
    // Channel 2 does not exist in a two-channel buffer, so the copy is refused.
    EXPECT_FALSE(frames.CopyCastInterleave(planar, Frames(2, 0, 3), kWKSampleRangeAll));

    WTSampleInterleaved<float> source;
    ASSERT_TRUE(source.Allocate(3, 4, 8000.0, false));
    // Each sample is channel × 10 + frame: 12 means channel 1, frame 2.
    for (uint64_t f = 0; f < 4; ++f)
        for (uint32_t c = 0; c < 3; ++c) source.FramePtr(f)[c] = static_cast<float>(c * 10 + f);
    WTSampleBuffer<double> back;
    ASSERT_TRUE(back.AllocateClean(2, 2, 8000.0));
    // Source frames 1 and 2 land in frames 0 and 1, so the last sample of channel 1 is 1 × 10 + 2
    // = 12. The third source channel has no counterpart in the destination, and the call still
    // succeeds.
    EXPECT_TRUE(back.CopyCastDeinterleave(source, kWKSampleRangeAll, Frames(kAll, 1, 2)));
    EXPECT_EQ(At(back, 0, 0), 1.0);
    EXPECT_EQ(At(back, 1, 1), 12.0);
    // A channel that was allocated clean must lose its known-zero mark once samples are copied
    // into it.
    EXPECT_FALSE(back.IsChannelKnownZero(0));
    EXPECT_TRUE(back.CopyCastDeinterleave(source, Frames(0, 0, 2), Frames(2, 0, 2)));
    EXPECT_EQ(At(back, 0, 1), 21.0);
}

TEST(WTSampleCircular, PushPeekAndWrapAsTheCountersSay) {
    WTSampleCircular<float> ring;
    ASSERT_TRUE(ring.Allocate(1, 8, 8000.0));
    WTSampleBuffer<float> src;
    ASSERT_TRUE(src.Allocate(1, 6, 8000.0, false));
    FillRamp(&src, 1.0f);
    WTSampleBuffer<float> dest;
    ASSERT_TRUE(dest.AllocateClean(1, 10, 8000.0));

    ASSERT_TRUE(ring.PushFrames(src, kWKSampleRangeAll, 0));
    // Reads four frames but keeps the last two unread, so the read position moves by 4 − 2 = 2.
    EXPECT_EQ(ring.PeekFrames(&dest, Frames(kAll, 0, 4), 2, false), 4u);
    EXPECT_EQ(ring.ReadPosition(), 2u);
    EXPECT_EQ(At(dest, 0, 3), 4.0f);
    // Positions 6, 7, 0 and 1: two runs.
    ASSERT_TRUE(ring.PushFrames(src, Frames(kAll, 2, 4), 0));
    // Four frames were left unread and four were added, which fills the capacity of 8.
    EXPECT_EQ(ring.AvailableFrameCountForPush(), 0u);
    EXPECT_EQ(ring.BufferOccupation(), 1.0);
    EXPECT_FALSE(ring.PushFrames(src, Frames(kAll, 0, 1), 0));
    EXPECT_FALSE(ring.PushZeros(1));
    EXPECT_EQ(ring.PeekFrames(&dest, Frames(kAll, 0, 8), 0, false), 8u);
    // The first 3 to 6 are what the earlier peek left, the second 3 to 6 come from the push that
    // wrapped.
    const float order[] = {3, 4, 5, 6, 3, 4, 5, 6};
    for (uint64_t f = 0; f < 8; ++f) EXPECT_EQ(At(dest, 0, f), order[f]);
    // Reading 8 frames from position 2 would leave the counter at 10; it has to come back by the
    // capacity.
    EXPECT_LT(ring.ReadPosition(), 8u);
}

TEST(WTSampleCircular, PushWithOverlapAddsOntoTheTail) {
    WTSampleCircular<double> ring;
    ASSERT_TRUE(ring.Allocate(1, 8, 8000.0));
    WTSampleBuffer<double> src;
    ASSERT_TRUE(src.Allocate(1, 4, 8000.0, false));
    FillRamp(&src, 10.0);
    ASSERT_TRUE(ring.PushFrames(src, kWKSampleRangeAll, 0));
    FillRamp(&src, 1.0);
    // An overlap of 3 cannot be taken from a push of 2 frames.
    EXPECT_FALSE(ring.PushFrames(src, Frames(kAll, 0, 2), 3));
    // The first two source frames are added onto the last two in the ring, and the other two are
    // appended, so the written position goes from 4 to 6.
    EXPECT_TRUE(ring.PushFrames(src, kWKSampleRangeAll, 2));
    EXPECT_EQ(ring.WrittenPosition(), 6u);
    ASSERT_EQ(ring.SkipFrames(2), 2u);
    // The overlap of 5 exceeds both the 4 frames pushed and the 4 still unread; a refused push
    // must not move the written position.
    EXPECT_FALSE(ring.PushFrames(src, kWKSampleRangeAll, 5));
    EXPECT_EQ(ring.WrittenPosition(), 6u);

    WTSampleBuffer<double> dest;
    ASSERT_TRUE(dest.Allocate(1, 10, 8000.0, false));
    FillRamp(&dest, 50.0);
    // Ring frames 2 and 3 were 12 and 13, plus source frames 0 and 1; then source frames 2, 3.
    EXPECT_EQ(ring.PeekFrames(&dest, kWKSampleRangeAll, 0, false), 4u);
    // Without adding, the part of the destination beyond the four available frames is cleared, so
    // none of the old ramp stays.
    const double expected[] = {13, 15, 3, 4, 0, 0, 0, 0, 0, 0};
    for (uint64_t f = 0; f < 10; ++f) EXPECT_EQ(At(dest, 0, f), expected[f]);

    ASSERT_TRUE(ring.PushFrames(src, kWKSampleRangeAll, 0));
    FillRamp(&dest, 50.0);
    EXPECT_EQ(ring.PeekFrames(&dest, kWKSampleRangeAll, 0, true), 4u);
    // When adding, 50 + 1, 51 + 2, 52 + 3 and 53 + 4 come first, and the frames beyond the
    // available four keep their old values.
    const double added[] = {51, 53, 55, 57, 54, 55, 56, 57, 58, 59};
    for (uint64_t f = 0; f < 10; ++f) EXPECT_EQ(At(dest, 0, f), added[f]);
    EXPECT_EQ(ring.PeekFrames(&dest, Frames(kAll, 0, 2), 3, false), 0u);
}

// 10^5 random pushes, peeks and skips against a deque of unread frames.
TEST(WTSampleCircular, MatchesADequeModelFrameForFrame) {
    constexpr uint32_t kChannels = 2;
    // Requests go up to 49 frames, more than the ring holds, so refused pushes and short reads
    // both occur.
    constexpr uint64_t kCapacity = 37;
    using Frame = std::array<float, kChannels>;
    std::mt19937 random(4242);
    // Returns 0 to below − 1. The argument must be at least 1, as 0 − 1 would wrap to the largest
    // 64-bit value.
    auto pick = [&](uint64_t below) {
        return std::uniform_int_distribution<uint64_t>(0, below - 1)(random);
    };
    WTSampleCircular<float> ring;
    ASSERT_TRUE(ring.Allocate(kChannels, kCapacity, 8000.0));
    std::deque<Frame> model;
    WTSampleBuffer<float> block;
    ASSERT_TRUE(block.Allocate(kChannels, 50, 8000.0, false));

    for (int step = 0; step < 100000; ++step) {
        SCOPED_TRACE(step);
        const uint64_t count = pick(50);
        // Keeps start + count within the 50 frames of the block.
        const uint64_t start = pick(50 - count + 1);
        switch (pick(3)) {
            case 0: {
                for (uint32_t c = 0; c < kChannels; ++c)
                    for (uint64_t f = 0; f < 50; ++f)
                        *block.SamplePtr(c, f) = static_cast<float>(pick(1000));
                const uint64_t overlap = pick(count + 1);
                // Overlapped frames must still be unread, and only the rest needs room: with 30
                // unread, 20 frames with an overlap of 13 end at 37 and just fit.
                const bool fits = (overlap == 0 || model.size() >= overlap) &&
                                  model.size() + (count - overlap) <= kCapacity;
                ASSERT_EQ(ring.PushFrames(block, Frames(kAll, start, count), overlap), fits);
                // The model stays as it is after a refusal, so the checks below the switch catch a
                // ring that changed anyway.
                if (!fits) break;
                for (uint64_t k = 0; k < count; ++k) {
                    Frame frame;
                    for (uint32_t c = 0; c < kChannels; ++c) frame[c] = At(block, c, start + k);
                    if (k < overlap) {
                        // The index may use the current size because appending starts only once k
                        // reaches the overlap.
                        Frame& tail = model[model.size() - overlap + k];
                        for (uint32_t c = 0; c < kChannels; ++c) tail[c] += frame[c];
                    } else {
                        model.push_back(frame);
                    }
                }
                break;
            }
            case 1: {
                // Reaches count + 1, so the refused case of keeping more than was asked for is
                // drawn too.
                const uint64_t keep = pick(count + 2);
                const bool add = pick(2) == 0;
                // A fill of −1 tells untouched samples from cleared ones and shows whether samples
                // were added or overwritten.
                for (uint32_t c = 0; c < kChannels; ++c)
                    for (uint64_t f = 0; f < 50; ++f) *block.SamplePtr(c, f) = -1.0f;
                const uint64_t n = keep > count ? 0 : std::min<uint64_t>(count, model.size());
                ASSERT_EQ(ring.PeekFrames(&block, Frames(kAll, start, count), keep, add), n);
                for (uint64_t k = 0; k < count && keep <= count; ++k)
                    for (uint32_t c = 0; c < kChannels; ++c) {
                        const float want =
                            k < n ? (add ? model[k][c] - 1.0f : model[k][c]) : (add ? -1.0f : 0.0f);
                        ASSERT_EQ(At(block, c, start + k), want) << "frame " << k;
                    }
                // With 5 frames read and 3 kept, 2 are consumed; when more are to be kept than
                // were read, nothing is.
                for (uint64_t k = 0; k < n - std::min(keep, n); ++k) model.pop_front();
                break;
            }
            case 2: {
                const uint64_t m = std::min<uint64_t>(count, model.size());
                ASSERT_EQ(ring.SkipFrames(count), m);
                for (uint64_t k = 0; k < m; ++k) model.pop_front();
                break;
            }
        }
        ASSERT_EQ(ring.AvailableFrameCountToPeek(), model.size());
        const uint64_t written = ring.WrittenPosition();
        const uint64_t read = ring.ReadPosition();
        // Both counters may not reach the capacity together, and since read is at most written,
        // read stays below 37 and written below 74.
        ASSERT_LE(read, written);
        ASSERT_LE(written, read + kCapacity);
        ASSERT_FALSE(written >= kCapacity && read >= kCapacity);
    }
}

}  // namespace
