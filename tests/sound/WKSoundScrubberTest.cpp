/*
 * Drives two scrubbers block by block and checks how they chase a target time. A test sets a
 * target with SetCurrentTargetTime, then calls Block, which collects what ComputeCurrentRTScrub
 * wrote for one block. WKSoundScrubber1 closes a share of the remaining distance per block, while
 * WKSoundScrubber2 derives a speed from successive targets and so needs a clock, which the tests
 * step by hand. The last test checks which of the two behaviours NewScrubber picks from the shared
 * settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "sound/player/WKSoundScrubber.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

constexpr double kBlock = 256.0 / 44100.0;

// One block's results.
struct Scrub {
    bool changed = false;
    double time = -1.0;  // -1: not written
    double speed = -1.0;
    bool stopped = false;
};

// Each call starts from a fresh Scrub, so a time still at -1 shows that the block left that output
// alone: a moving block does so, a stopping block writes the target.
Scrub Block(WKSoundScrubber& scrubber, double elapsed = kBlock) {
    Scrub r;
    r.changed = scrubber.ComputeCurrentRTScrub(elapsed, &r.time, &r.speed, &r.stopped);
    return r;
}

TEST(WKSoundScrubber1, SnapsOntoATargetWithinAMillisecond) {
    WKSoundScrubber1 scrubber(true, 1.0, 0.8);
    double speed = -1.0;
    // The remaining 0.0005 s is under a millisecond, so the reported speed is 0 at once and the
    // position jumps on the next block.
    EXPECT_TRUE(scrubber.SetCurrentTargetTime(1.0005, 1.0, &speed));
    EXPECT_EQ(speed, 0.0);
    const Scrub r = Block(scrubber);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.speed, 0.0);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.time, 1.0005);
    EXPECT_EQ(scrubber.GetPosition(), 1.0005);
    // At the target nothing changes any more.
    EXPECT_FALSE(Block(scrubber).changed);
}

TEST(WKSoundScrubber1, CoversTheSmoothedShareOfTheDistancePerBlock) {
    WKSoundScrubber1 scrubber(true, 0.0, 0.8);
    scrubber.SetCurrentTargetTime(1.0, 0.0, nullptr);
    double remaining = 1.0;
    for (int block = 0; block < 3; ++block) {
        const Scrub r = Block(scrubber);
        remaining *= 0.906;  // 9.4 % covered per 256-frame block at 44.1 kHz
        EXPECT_TRUE(r.changed);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.time, -1.0);
        EXPECT_NEAR(scrubber.GetPosition(), 1.0 - remaining, 1e-9);
        // Dividing by 0.906 gives back the distance before this block, so the first speed is 0.094
        // s in 0.0058 s, about 16.2 s/s.
        EXPECT_NEAR(r.speed, 0.094 * remaining / 0.906 / kBlock, 1e-6);
    }
    // Half a block moves by the square root of the factor.
    WKSoundScrubber1 half(true, 0.0, 0.8);
    half.SetCurrentTargetTime(1.0, 0.0, nullptr);
    Block(half, kBlock / 2);
    // sqrt(0.906) is about 0.952, so half a block covers 4.8 % and two halves cover what one whole
    // block does.
    EXPECT_NEAR(half.GetPosition(), 1.0 - std::sqrt(0.906), 1e-9);
}

TEST(WKSoundScrubber1, AnInactiveScrubberStopsAtTheTarget) {
    WKSoundScrubber1 scrubber(false, 0.0, 0.8);
    scrubber.SetCurrentTargetTime(2.0, 0.0, nullptr);
    const Scrub r = Block(scrubber);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.time, 2.0);
}

// A clock the test steps by hand.
struct ManualClock {
    double now = 0.0;
    WKSoundScrubber2::Clock Get() {
        // The returned function reads now through this, so the clock must outlive the scrubber
        // that holds it.
        return [this] { return now; };
    }
};

TEST(WKSoundScrubber2, StopsAtTheFirstBlockPastTheAutoStopDelay) {
    ManualClock clock;
    WKSoundScrubber2 scrubber(0.0, 0.8, 0.04, clock.Get());
    double speed = 0.0;
    // The mouse moves at 1 s/s, then stops at 0.02 s.
    for (double t : {0.0, 0.01, 0.02}) {
        // The target moves 0.01 s per 0.01 s of clock, which gives 1 s/s; the first call, at the
        // starting position, reports no change.
        clock.now = t;
        EXPECT_EQ(scrubber.SetCurrentTargetTime(t, 0.0, &speed), t > 0.0);
    }
    EXPECT_NEAR(scrubber.GetTargetSpeed(), 1.0, 1e-12);
    EXPECT_NEAR(speed, 1.0, 1e-12);
    for (int block = 1; block <= 7; ++block) {
        clock.now = 0.02 + block * kBlock;
        const Scrub r = Block(scrubber);
        SCOPED_TRACE(testing::Message() << "block " << block);
        if (block < 7) {  // 6 blocks are 0.0348 s
            EXPECT_FALSE(r.stopped);
            EXPECT_NEAR(r.speed, 1.0, 1e-9);
            EXPECT_EQ(r.time, -1.0);
        } else {  // 7 blocks are 0.0406 s
            EXPECT_TRUE(r.changed);
            EXPECT_TRUE(r.stopped);
            EXPECT_EQ(r.speed, 0.0);
            EXPECT_EQ(r.time, 0.02);
        }
    }
}

TEST(WKSoundScrubber2, ApproachesTheTargetSpeedAndTurnsAtOnce) {
    ManualClock clock;
    WKSoundScrubber2 scrubber(0.0, 0.8, 0.04, clock.Get());
    scrubber.SetCurrentTargetTime(0.0, 0.0, nullptr);
    clock.now = 0.01;
    scrubber.SetCurrentTargetTime(0.02, 0.0, nullptr);  // 2 s/s from rest: taken at once
    clock.now = 0.02;
    double speed = 0.0;
    scrubber.SetCurrentTargetTime(0.03, 0.0, &speed);  // 1 s/s, same direction: approached
    // The call still reports the old 2 s/s. The next block moves the speed to 1.896 s/s by
    // shrinking the gap to the target speed.
    EXPECT_EQ(speed, 2.0);
    const Scrub r = Block(scrubber);
    EXPECT_NEAR(r.speed, 1.0 + 1.0 * 0.896, 1e-9);  // (0.8 + 0.12 · 0.8) per block
    clock.now = 0.03;
    scrubber.SetCurrentTargetTime(0.025, 0.0, &speed);  // backwards: followed at once
    EXPECT_NEAR(speed, -0.5, 1e-9);
}

TEST(WKSoundScrubber2, ATargetSpeedAbove32StopsAtOnce) {
    ManualClock clock;
    WKSoundScrubber2 scrubber(0.0, 0.8, 0.04, clock.Get());
    scrubber.SetCurrentTargetTime(0.0, 0.0, nullptr);
    clock.now = 0.01;
    double speed = 0.0;
    // 0.4 s in 0.01 s is 40 s/s. The call still reports that speed, and the stop at 0.4 comes with
    // the next block.
    EXPECT_TRUE(scrubber.SetCurrentTargetTime(0.4, 0.0, &speed));
    EXPECT_NEAR(speed, 40.0, 1e-9);
    const Scrub r = Block(scrubber);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.speed, 0.0);
    EXPECT_EQ(r.time, 0.4);
}

TEST(WKSoundScrubber, NewScrubberFollowsTheAlgorithmPreference) {
    struct Case {
        uint32_t mode;
        bool enabled;
        bool followsSpeed;
        bool active;
    };
    // Mode 2 gives a WKSoundScrubber2 and modes 1 and 3 do not; mode 3 is inactive even when
    // enabled is true.
    const Case cases[] = {
        {1, true, false, true},   {1, false, false, false}, {2, true, true, true},
        {2, false, false, false}, {3, true, false, false},
    };
    const WKSoundSettings::Player saved = WKSoundSettings::sShared.GetPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", enabled " << c.enabled);
        WKSoundSettings::Player player = saved;
        player.scratchAlgoMode = c.mode;
        WKSoundSettings::sShared.SetPlayer(player);
        const std::unique_ptr<WKSoundScrubber> scrubber =
            WKSoundScrubber::NewScrubber(c.enabled, 3);
        ASSERT_NE(scrubber, nullptr);
        EXPECT_EQ(dynamic_cast<WKSoundScrubber2*>(scrubber.get()) != nullptr, c.followsSpeed);
        EXPECT_EQ(scrubber->IsActive(), c.active);
    }
    WKSoundSettings::sShared.SetPlayer(saved);
}

}  // namespace
