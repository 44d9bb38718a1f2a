/*
 * Checks the store of working buffers, gain matrix and sector lists that audio blocks borrow from.
 * PrepareAudioResources sizes everything from the device's channels, frames and rate; after that
 * buffers are lent by pool number and must be given back, with a count for each pool. Requests
 * that cannot be met give null and leave the counts alone. The last tests check that the sector
 * lists have enough room for a block to be filled without touching the heap.
 */
#include <gtest/gtest.h>

#include "sound/realtime/WKAudioMemory.h"
#include "tests/sound/AllocationCounter.h"

namespace {

WKAudioInfo Device(uint32_t channels, uint64_t frames, double rate) {
    WKAudioInfo info;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a refused shape is
    // reported here and the test goes on.
    EXPECT_TRUE(info.Setup(channels, frames, rate));
    return info;
}

TEST(WKAudioMemory, PoolsAreSizedFromTheDeviceBlock) {
    // Pools 1 to 3 have the device's 512 frames. Pool 4 has four times and pool 5 sixty-four times
    // as many, plus two borders: 4 · 512 + 2 · 28 = 2104 and 64 · 512 + 56 = 32824.
    struct Case {
        int pool;
        uint32_t buffers, channels;
        uint64_t frames;
    };
    // A 512-frame stereo device; the resampler's border is 28 frames.
    const Case cases[] = {
        {1, 2, 2, 512}, {2, 3, 2, 512}, {3, 1, 16, 512}, {4, 1, 16, 2104}, {5, 1, 1, 32824},
    };
    WKAudioMemory memory;
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 512, 44100)));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.pool);
        std::vector<WTSampleBuffer<double>*> lent;
        for (uint32_t i = 0; i < c.buffers; ++i) {
            WTSampleBuffer<double>* buffer = memory.RetainWorkingBuffer(c.pool);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->TotalChannelCount(), c.channels);
            EXPECT_EQ(buffer->TotalFrameCount(), c.frames);
            EXPECT_EQ(buffer->UserFlag(), c.pool);
            EXPECT_TRUE(buffer->IsAlmostZero(kWKSampleRangeAll, 0.0));
            lent.push_back(buffer);
        }
        // One more than the pool holds gives nothing, and changes no count.
        EXPECT_EQ(memory.RetainWorkingBuffer(c.pool), nullptr);
        EXPECT_EQ(memory.RetainedCount(c.pool), c.buffers);
        for (auto it = lent.rbegin(); it != lent.rend(); ++it) memory.ReleaseWorkingBuffer(*it);
        EXPECT_EQ(memory.RetainedCount(c.pool), 0u);
    }
    EXPECT_TRUE(memory.AreAllWorkingBuffersAndMatrixesReleased());
}

TEST(WKAudioMemory, LendsNothingOutsideItsPoolsOrBeforePrepare) {
    WKAudioMemory memory;
    EXPECT_EQ(memory.RetainWorkingBuffer(1), nullptr);
    EXPECT_EQ(memory.RetainWorkingGainMatrix(), nullptr);
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 256, 44100)));
    // Pool numbers run from 1 to 5, so 0 and 6 are just outside.
    EXPECT_EQ(memory.RetainWorkingBuffer(0), nullptr);
    EXPECT_EQ(memory.RetainWorkingBuffer(6), nullptr);
    memory.ReleaseWorkingBuffer(nullptr);
    WTSampleBuffer<double> stranger;
    // A buffer that came from no pool is ignored on release, as null is.
    memory.ReleaseWorkingBuffer(&stranger);
    EXPECT_TRUE(memory.AreAllWorkingBuffersAndMatrixesReleased());
    // A failed prepare does not keep the earlier buffers: after it pool 1 lends nothing.
    EXPECT_FALSE(memory.PrepareAudioResources(kWKNullAudioInfo));
    EXPECT_EQ(memory.RetainWorkingBuffer(1), nullptr);
}

TEST(WKAudioMemory, RetainingAndReleasingTwiceEndsAtZero) {
    WKAudioMemory memory;
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 512, 44100)));
    for (int round = 0; round < 2; ++round) {
        WTSampleBuffer<double>* buffer = memory.RetainWorkingBuffer(2);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(memory.RetainedCount(2), 1u);
        memory.ReleaseWorkingBuffer(buffer);
    }
    EXPECT_EQ(memory.RetainedCount(2), 0u);
    memory.ReleaseWorkingBuffer(memory.RetainWorkingBuffer(2));
    memory.ReleaseWorkingBuffer(memory.RetainWorkingBuffer(2));
    EXPECT_EQ(memory.RetainedCount(2), 0u);
}

TEST(WKAudioMemory, SameAsAddressesTheSamePartOfTheBlock) {
    WKAudioMemory memory;
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 512, 44100)));
    WTSampleBuffer<double>* block = memory.RetainWorkingBuffer(2);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->StackWorkingSubRange(100, 200));
    // Ranges nest, so frame 10 inside the range at 100 is frame 110 of the buffer. The second
    // buffer takes over the whole stack, not just the innermost range, and unstacking it leads
    // back to 200 frames at 100.
    ASSERT_TRUE(block->StackWorkingSubRange(10, 50));
    ASSERT_TRUE(block->SetWorkingChannelCount(1, false));
    WTSampleBuffer<double>* same = memory.RetainWorkingBufferSameAs(*block);
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same, block);
    EXPECT_EQ(same->UserFlag(), 2);
    EXPECT_EQ(same->RealFramePosition(), 110u);
    EXPECT_EQ(same->FrameCount(), 50u);
    EXPECT_EQ(same->ChannelCount(), 1u);
    ASSERT_TRUE(same->UnstackWorkingSubRange());
    EXPECT_EQ(same->RealFramePosition(), 100u);
    EXPECT_EQ(same->FrameCount(), 200u);
    memory.ReleaseWorkingBuffer(same);
    memory.ReleaseWorkingBuffer(block);
    // A buffer lent again starts from the whole block.
    WTSampleBuffer<double>* again = memory.RetainWorkingBuffer(2);
    // This is the buffer that went back with two stacked ranges and one channel still set, so a
    // borrower need not undo them before the release.
    ASSERT_EQ(again, block);
    EXPECT_EQ(again->FrameCount(), 512u);
    EXPECT_EQ(again->ChannelCount(), 2u);
    memory.ReleaseWorkingBuffer(again);
}

TEST(WKAudioMemory, LendsTheMatrixOnceAtATime) {
    WKAudioMemory memory;
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 512, 44100)));
    WKGainMatrix* matrix = memory.RetainWorkingGainMatrix(2, 16);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetRows(), 2u);
    EXPECT_EQ(matrix->GetColumns(), 16u);
    EXPECT_EQ(memory.RetainWorkingGainMatrix(), nullptr);
    EXPECT_FALSE(memory.AreAllWorkingBuffersAndMatrixesReleased());
    memory.ReleaseWorkingGainMatrix(matrix);
    // Asked for without a size, the matrix has 0 rows and does not keep the 2 by 16 of its last
    // use.
    matrix = memory.RetainWorkingGainMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetRows(), 0u);
    memory.ReleaseWorkingGainMatrix(matrix);
    EXPECT_EQ(memory.RetainWorkingGainMatrix(3, 16), nullptr);  // beyond the device's channels
    EXPECT_TRUE(memory.AreAllWorkingBuffersAndMatrixesReleased());
}

TEST(WKAudioMemoryDeathTest, EndOfBlockCheckCatchesALentBuffer) {
    WKAudioMemory memory;
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 256, 44100)));
    memory.DebugAssertAllWorkingBuffersAndMatrixesAreReleased();
    ASSERT_NE(memory.RetainWorkingBuffer(3), nullptr);
    EXPECT_FALSE(memory.AreAllWorkingBuffersAndMatrixesReleased());
    // In a debug build the check must end the process with this text; it runs in a child process,
    // so the test itself goes on. With NDEBUG the macro just runs the statement.
    EXPECT_DEBUG_DEATH(memory.DebugAssertAllWorkingBuffersAndMatrixesAreReleased(),
                       "AreAllWorkingBuffersAndMatrixesReleased");
}

TEST(WKAudioMemory, LoopSectorRoomCoversTheFastestShortestLoop) {
    struct Case {
        uint64_t frames;
        double rate;
        uint32_t reserve;
    };
    // 32000 passes per second is speed 16 over a loop of 0.0005 s. 512 frames at 44100 need 371.5,
    // rounded up to 372, and 35 more make 407. 64 frames at 48000 come to 43 + 35 = 78, which the
    // minimum lifts to 350. A rate of 0 gives that minimum too.
    const Case cases[] = {
        {4096, 44100, 3008},     // ⌈32000 · 4096 / 44100⌉ + 35
        {512, 44100, 407},       //
        {64, 48000, 350},        // never below the minimum
        {1 << 20, 8000, 65536},  // nor above the maximum
        {512, 0, 350},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WKAudioMemory::LoopSectorReserve(c.frames, c.rate), c.reserve)
            << c.frames << " frames at " << c.rate;
}

// Prepare and release in turns at other shapes (ASan sees any leak); then one block's worth of
// loop sectors at 4096 frames fills without allocating.
TEST(WKAudioMemory, PrepareReleaseCyclesKeepTheRoomTheyPromise) {
    WKAudioMemory memory;
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 512, 44100)));
    memory.ReleaseAudioResources();
    EXPECT_EQ(memory.PoolFrameCount(4), 0u);
    ASSERT_TRUE(memory.PrepareAudioResources(Device(6, 1024, 96000)));
    // Prepares again with no release in between; the new shape has to replace the old one
    // completely.
    ASSERT_TRUE(memory.PrepareAudioResources(Device(1, 4096, 44100)));
    EXPECT_EQ(memory.PoolFrameCount(5), 64u * 4096 + 56);

    uint64_t heapCalls = 0;
    {
        AllocationCounter counter;
        // 3008 is the loop reserve for 4096 frames at 44100, so this fills the list to the
        // promised room.
        for (uint32_t i = 0; i < 3008; ++i) memory.LoopSectors().push_back(kWKNullAudioSector);
        for (uint32_t i = 0; i < 350; ++i) memory.ZoneSectors().push_back(kWKNullAudioSector);
        for (int pool = WKAudioMemory::kPoolFirst; pool <= WKAudioMemory::kPoolLast; ++pool)
            memory.ReleaseWorkingBuffer(memory.RetainWorkingBuffer(pool));
        heapCalls = counter.Count();
    }
    EXPECT_EQ(heapCalls, 0u);
    memory.ReleaseAudioResources();
    // The list can still be asked for after the release, and the 3008 sectors put in above are
    // gone.
    EXPECT_TRUE(memory.LoopSectors().empty());
}

}  // namespace
