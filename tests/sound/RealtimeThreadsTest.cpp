/*
 * Runs up to 3000 blocks on a second thread, each through a pooled working buffer, the band-pass
 * filter and two scrubbers, while the main thread keeps calling the setters of the filter and
 * scrubbers. The pool and the filter are prepared before that thread starts, so what they allocate
 * then is not counted. The main loop ends when the last block is done or a buffer is refused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "sound/player/WKSoundScrubber.h"
#include "sound/realtime/WKAudioMemory.h"
#include "sound/realtime/WKSoundBandPass.h"
#include "tests/sound/AllocationCounter.h"

namespace {

// A test thread plays the audio thread: it filters blocks and asks both kinds of scrubber for
// their speed while the main thread changes the band (on, off, moved) and the targets. Under
// ThreadSanitizer this proves the hand-over; everywhere it proves that the audio side neither
// allocates nor locks while the main thread works beside it.
TEST(SoundRealtimeThreads, AudioThreadFiltersAndScrubsWhileTheMainThreadSteers) {
    WKAudioInfo device;
    ASSERT_TRUE(device.Setup(2, 256, 44100));
    WKAudioMemory memory;
    WKSoundBandPass filter;
    ASSERT_TRUE(memory.PrepareAudioResources(device));
    ASSERT_TRUE(filter.PrepareAudioResources(device));
    std::atomic<double> clock{0.0};
    WKSoundScrubber1 follower(true, 0.0, 0.8);
    // This scrubber takes its time from the test's clock, which moves only when the main loop adds
    // 0.003.
    WKSoundScrubber2 mouse(0.0, 0.8, 0.04, [&clock] { return clock.load(); });

    constexpr int kBlocks = 3000;
    std::atomic<int> done{0};
    std::atomic<bool> allLent{true};
    // Plain variables are enough: the audio thread alone writes them, and the main thread reads
    // them after join.
    uint64_t heapCalls = 0, lockCalls = 0;
    double speedSum = 0.0;
    std::thread audio([&] {
        // Made inside the thread, because a counter sees only the thread that constructs it.
        AllocationCounter counter;
        for (int b = 0; b < kBlocks; ++b) {
            WTSampleBuffer<double>* block = memory.RetainWorkingBuffer(1);
            if (block == nullptr) {
                // Also ends the main loop, which would otherwise wait for blocks that never come.
                allLent = false;
                break;
            }
            block->FillWithNoise(0.2, kWKSampleRangeAll);
            filter.ApplyRTFilter(block, &memory);
            memory.ReleaseWorkingBuffer(block);
            for (WKSoundScrubber* scrubber : {static_cast<WKSoundScrubber*>(&follower),
                                              static_cast<WKSoundScrubber*>(&mouse)}) {
                double time = 0.0, speed = 0.0;
                bool stopped = false;
                scrubber->ComputeCurrentRTScrub(256.0 / 44100.0, &time, &speed, &stopped);
                // Absolute values, so that forward and backward speeds cannot cancel out; the sum
                // shows that a scrubber moved.
                speedSum += std::fabs(speed);
            }
            done.store(b + 1, std::memory_order_release);
        }
        heapCalls = counter.Count();
        lockCalls = counter.LockCount();
    });
    for (int step = 0; done.load(std::memory_order_acquire) < kBlocks && allLent; ++step) {
        switch (step % 4) {
            case 0:
                filter.SetFreqSelection(500, 4000);
                break;
            case 1:
                filter.SetFreqSelection(2000, 8000);
                break;
            case 2:
                filter.SetFreqSelection(0, 0);
                break;
            default:
                filter.SetFreqSelection(100, 20000);
                break;
        }
        clock.store(clock.load() + 0.003);
        // Climbs from 0 to 0.49 and falls back every 50 steps, so the targets move both ways.
        const double target = 0.01 * (step % 50);
        follower.SetCurrentTargetTime(target, follower.GetPosition(), nullptr);
        mouse.SetCurrentTargetTime(target, 0.0, nullptr);
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_TRUE(allLent);
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(lockCalls, 0u);
    EXPECT_GT(speedSum, 0.0);
    EXPECT_TRUE(memory.AreAllWorkingBuffersAndMatrixesReleased());
}

}  // namespace
