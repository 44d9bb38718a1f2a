/*
 * Checks how a loop is cut into sectors, the stretches of source that one audio block plays, and
 * how a sector is printed. ComputeLoopDesc takes the loop, the fade length, the source position,
 * the block length and the speed, and fills a list whose room the caller has reserved. The cases
 * go from one loop point in a block, through loops that are too short or stand still, to thousands
 * of passes in one block.
 */
#include "sound/player/WKAudioHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/realtime/WKAudioMemory.h"
#include "sound/realtime/WKEngineConstants.h"
#include "tests/kernel/LogCapture.h"
#include "tests/sound/AllocationCounter.h"

namespace {

constexpr double kFade = 0.005;

// Room has to be reserved before the call, because ComputeLoopDesc does not grow the list and
// drops the passes that do not fit.
WKAudioLoopDesc Reserved(size_t room) {
    WKAudioLoopDesc desc;
    desc.reserve(room);
    return desc;
}

// A loop over [1, 2] at speed 1, a 0.2 s block from 1.9: the pass up to 2.0025 fading out over its
// last 0.005 s, then the next pass from 0.0975 s of block time, fading in, reading from 0.9975.
TEST(WKAudioHelpers, LoopBlockAcrossOneLoopPointGivesTwoCrossFadedPasses) {
    WKAudioLoopDesc desc = Reserved(kWKEngineLoopSectorReserveMin);
    ASSERT_TRUE(WKAudioHelpers::ComputeLoopDesc(&desc, {1.0, 2.0}, kFade, 1.9, 0.2, 0.0, 1.0));
    ASSERT_EQ(desc.size(), 2u);
    const WKAudioSector& first = desc[0];
    EXPECT_NEAR(first.sourceIntv.begin, 1.9, 1e-12);
    EXPECT_NEAR(first.sourceIntv.end, 2.0025, 1e-12);
    // Parts are fractions of the block: 0.1025 s of 0.2 s is 0.5125. The second pass starts at
    // 0.4875, so both sound together for 0.005 s.
    EXPECT_NEAR(first.blockPart.begin, 0.0, 1e-12);
    EXPECT_NEAR(first.blockPart.end, 0.1025 / 0.2, 1e-12);
    EXPECT_FALSE(first.hasFadeIn);
    ASSERT_TRUE(first.hasFadeOut);
    EXPECT_NEAR(first.fadeOutPart.begin, 0.0975 / 0.2, 1e-12);
    EXPECT_NEAR(first.fadeOutPart.end, 0.1025 / 0.2, 1e-12);
    EXPECT_NEAR(first.fadeOutRamp.begin, 0.0, 1e-9);
    EXPECT_NEAR(first.fadeOutRamp.end, 1.0, 1e-9);
    const WKAudioSector& second = desc[1];
    EXPECT_NEAR(second.blockPart.begin, 0.0975 / 0.2, 1e-12);
    EXPECT_NEAR(second.blockPart.end, 1.0, 1e-12);
    EXPECT_NEAR(second.sourceIntv.begin, 1.0 - 0.0025, 1e-12);
    EXPECT_NEAR(second.sourceIntv.end, 1.1, 1e-12);
    ASSERT_TRUE(second.hasFadeIn);
    EXPECT_NEAR(second.fadeInPart.end, 0.1025 / 0.2, 1e-12);
    EXPECT_NEAR(second.fadeInRamp.begin, 0.0, 1e-9);
    EXPECT_FALSE(second.hasFadeOut);
}

struct SilentLoopCase {
    const char* name;
    double low, high, speed;
    bool result;
};

TEST(WKAudioHelpers, LoopsTooShortToPlayGiveNoSector) {
    // The first two loops are refused with false; the one of 0.0003 s returns true but still gives
    // no sector, so true does not promise sound.
    const SilentLoopCase cases[] = {
        {"shorter than the shortest span", 1.0, 1.00005, 1.0, false},
        {"empty", 1.0, 1.0, 1.0, false},
        {"shorter than the loop window", 1.0, 1.0003, 1.0, true},
    };
    for (const SilentLoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        WKAudioLoopDesc desc = Reserved(kWKEngineLoopSectorReserveMin);
        // A leftover sector shows that the list is emptied even when the loop is refused.
        desc.push_back(kWKNullAudioSector);
        EXPECT_EQ(WKAudioHelpers::ComputeLoopDesc(&desc, {c.low, c.high}, kFade, c.low, 0.1, 0.0,
                                                  c.speed),
                  c.result);
        EXPECT_TRUE(desc.empty());
    }
}

TEST(WKAudioHelpers, AStillLoopReadsOneStretchOverTheWholeBlock) {
    WKAudioLoopDesc desc = Reserved(kWKEngineLoopSectorReserveMin);
    // At speed 0 the position never reaches the loop end, so one sector that begins and ends at
    // 1.5 covers the block.
    ASSERT_TRUE(WKAudioHelpers::ComputeLoopDesc(&desc, {1.0, 2.0}, kFade, 1.5, 0.1, 0.0, 0.0));
    ASSERT_EQ(desc.size(), 1u);
    EXPECT_TRUE(desc[0].wholeBlock);
    EXPECT_EQ(desc[0].sourceIntv.begin, 1.5);
    EXPECT_EQ(desc[0].sourceIntv.end, 1.5);
}

// The worst loop: 0.5 ms at speed 16 over a 4096-frame block needs about 3000 sectors, all within
// the room the memory reserves for that block, filled without allocating.
TEST(WKAudioHelpers, TheFastestShortestLoopFitsTheReserveWithoutAllocating) {
    WKAudioMemory memory;
    WKAudioInfo device;
    ASSERT_TRUE(device.Setup(2, 4096, 44100));
    ASSERT_TRUE(memory.PrepareAudioResources(device));
    WKAudioLoopDesc& desc = memory.LoopSectors();
    const size_t room = desc.capacity();
    bool ok = false;
    uint64_t heapCalls = 1;
    {
        // The counter lives for this one call, since the checks after it may allocate themselves.
        AllocationCounter counter;
        ok = WKAudioHelpers::ComputeLoopDesc(&desc, {0.0, 0.0005}, kFade, 0.0, 4096.0 / 44100.0,
                                             0.0, 16.0);
        heapCalls = counter.Count();
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(desc.capacity(), room);
    // 4096 / 44100 s at speed 16 over a loop of 0.0005 s is about 2972 passes.
    ASSERT_GT(desc.size(), 2900u);
    EXPECT_LT(desc.size(), 3100u);
    EXPECT_LE(desc.size(), room);
    // Every pass reads the loop from its begin, and the block is covered end to end.
    EXPECT_NEAR(desc.front().blockPart.begin, 0.0, 1e-12);
    EXPECT_NEAR(desc.back().blockPart.end, 1.0, 1e-12);
}

// A list with less room than a block needs keeps the passes that fit; the rest stay silent.
TEST(WKAudioHelpers, LoopSectorsNeverGoPastTheRoomReserved) {
    WKAudioLoopDesc desc = Reserved(10);
    // The limit is the real capacity, as reserve may give more than the 10 asked for. The block
    // would need 0.1 · 16 / 0.0005 = 3200 passes; leaving out the rest still returns true.
    const size_t room = desc.capacity();
    AllocationCounter counter;
    ASSERT_TRUE(WKAudioHelpers::ComputeLoopDesc(&desc, {0.0, 0.0005}, kFade, 0.0, 0.1, 0.0, 16.0));
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(desc.size(), room);
}

TEST(WKAudioHelpers, DebugPrintListsTheSectorAndMapsItsFadesOntoAGivenInterval) {
    WKAudioLoopDesc desc = Reserved(kWKEngineLoopSectorReserveMin);
    ASSERT_TRUE(WKAudioHelpers::ComputeLoopDesc(&desc, {1.0, 2.0}, kFade, 1.9, 0.2, 0.0, 1.0));
    LogCapture log;
    WKAudioSectorDebugPrint(desc[0], kZKNullTimeIntv);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[3], "  DesIsFull         0\n");
    EXPECT_EQ(lines[5], "  DesHasFadi         0\n");
    EXPECT_EQ(lines[8], "  DesHasFado         1\n");
    // Given an interval, the print adds one line for each fade, 13 instead of 11. The fade out
    // from 0.4875 to 0.5125 of the block maps onto 20 s as 9.75 to 10.25; the absent fade in
    // prints as zeros.
    WKAudioSectorDebugPrint(desc[0], {0.0, 20.0});
    lines = log.Take();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[6], "  DesFadiTimeIntv   (0.000;0.000)\n");
    EXPECT_EQ(lines[10], "  DesFadoTimeIntv   (9.750;10.250)\n");
}

}  // namespace
