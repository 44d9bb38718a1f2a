#include "sound/player/WKSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kernel/system/ZKSys.h"
#include "sound/player/WKAudioHelpers.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioGate.h"
#include "sound/realtime/WKEngineConstants.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/AllocationCounter.h"
#include "tests/sound/PlayerSettings.h"
#include "tests/sound/ProviderFixtures.h"

namespace {

constexpr double kBlock256 = 256.0 / 44100.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A player attached to a silent 10 s WAV that the provider manager holds.
class WKSoundPlayerWithSound : public ::testing::Test {
protected:
    void SetUp() override {
        WKProviderMgr::sShared.RemoveAllProviders();
        const std::string path = fFolder / "ten.wav";
        ASSERT_TRUE(WriteSparseWav16(path, 2, 441000, 44100));
        fProvider = WKProviderMgr::sShared.RegisterProvider(ZKFilePath(path));
        ASSERT_NE(fProvider, nullptr);
        fPlayer.SetAttachedProvider(fProvider);
    }
    void TearDown() override {
        fPlayer.SetAttachedProvider(nullptr);
        WKProviderMgr::sShared.RemoveAllProviders();
    }

    TestFolder fFolder;
    WKProvider* fProvider = nullptr;
    WKSoundPlayer fPlayer;
};

struct SpeedStepCase {
    double speedMax;
    double start;
    int n;
    double expected;
    bool changed;
};

TEST(WKSoundPlayer, StepsTheSpeedThroughTheTableKeepingItsSign) {
    const SpeedStepCase cases[] = {
        {4, 1.0, +1, 1.5, true},    {4, 1.0, -1, 2.0 / 3.0, true}, {4, -1.0, -1, -2.0 / 3.0, true},
        {4, 0.05, +1, 0.125, true}, {4, 0.125, -1, 0.125, false},  {8, 7.0, +1, 8.0, true},
        {4, 4.0, +1, 4.0, false},   {8, 0.0, +1, 0.125, true},     {16, 10.0, -1, 10.0, false},
    };
    for (const SpeedStepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.n << " max " << c.speedMax);
        PlayerSettings settings;
        settings.Player(&WKSoundSettings::Player::speedMax, c.speedMax);
        WKSoundPlayer player;
        player.SetUserSpeed(c.start);
        const uint32_t counter = player.GetChangeCounter();
        EXPECT_EQ(player.DoUserSpeedMoreOrLess(c.n), c.changed);
        EXPECT_DOUBLE_EQ(player.GetUserSpeed(), c.expected);
        EXPECT_EQ(player.GetChangeCounter() - counter, c.changed ? 1u : 0u);
    }
}

struct SelectionCase {
    ZKTimeIntv given;
    bool exact;
    ZKTimeIntv expected;
};

TEST_F(WKSoundPlayerWithSound, WidensShortSelectionsAboutTheirMiddleUnlessExact) {
    const SelectionCase cases[] = {
        {{2.0, 2.0004}, false, {2.0 - 0.0003, 2.0 - 0.0003 + 0.001}},
        {{2.0, 2.0004}, true, {2.0, 2.0004}},
        {{3.0, 2.0}, false, {0.0, 0.0}},
        {{-1.0, 12.0}, false, {0.0, 10.0}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given.begin << " " << c.given.end << " " << c.exact);
        fPlayer.SetTimeSelection({5.0, 6.0}, true);
        EXPECT_TRUE(fPlayer.SetTimeSelection(c.given, c.exact));
        EXPECT_DOUBLE_EQ(fPlayer.GetTimeSelection().begin, c.expected.begin);
        EXPECT_DOUBLE_EQ(fPlayer.GetTimeSelection().end, c.expected.end);
        EXPECT_FALSE(fPlayer.SetTimeSelection(c.given, c.exact));
    }
}

// Values that are not finite would become NaN source positions: refused, nothing changes.
TEST_F(WKSoundPlayerWithSound, RefusesValuesThatAreNotFinite) {
    fPlayer.SetTimeSelection({1.0, 2.0}, true);
    const uint32_t counter = fPlayer.GetChangeCounter();
    for (const double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fPlayer.SetUserTime(bad));
        EXPECT_FALSE(fPlayer.SetUserSpeed(bad));
        EXPECT_FALSE(fPlayer.SetUserVolume(bad));
        EXPECT_FALSE(fPlayer.SetUserGain(bad));
        EXPECT_FALSE(fPlayer.SetTimeSelection({bad, 2.0}, false));
        EXPECT_FALSE(fPlayer.SetTimeSelection({1.0, bad}, true));
    }
    EXPECT_EQ(fPlayer.GetChangeCounter(), counter);
    EXPECT_EQ(fPlayer.GetUserTime(), 0.0);
    EXPECT_EQ(fPlayer.GetUserSpeed(), 1.0);
    EXPECT_EQ(fPlayer.GetUserVolume(), 0.0);
    EXPECT_EQ(fPlayer.GetUserGain(), 1.0);
    EXPECT_EQ(fPlayer.GetTimeSelection().begin, 1.0);
    EXPECT_EQ(fPlayer.GetTimeSelection().end, 2.0);
    fPlayer.SetUserPlay(true);
    const WKPlayableRTState q = fPlayer.ComputeRTCurrState(kBlock256, false);
    EXPECT_TRUE(std::isfinite(q.nextTime));
}

TEST_F(WKSoundPlayerWithSound, RewindFromStopGrowsTwoPercentPerBlockToTheRewindSpeedAtReducedGain) {
    WKSoundPlayer& player = fPlayer;
    player.SetUserTime(10.0);
    player.SetUserGain(0.5);
    ASSERT_TRUE(player.DoUserRewind());
    double expected = 1.0;
    for (int block = 0; block < 200; ++block) {
        SCOPED_TRACE(block);
        const double before = expected;
        expected = std::min(12.0, expected * 1.02);
        const WKPlayableRTState q = player.ComputeRTCurrState(kBlock256, false);
        EXPECT_NEAR(q.speed, -expected, 1e-9 * expected);
        EXPECT_DOUBLE_EQ(q.gain, 0.5 * 0.4);
        EXPECT_TRUE(q.playing);
        EXPECT_FALSE(q.endReached);
        if (before == 12.0) {
            EXPECT_EQ(q.speed, -12.0);
        }
    }
    EXPECT_EQ(player.GetRwdFwdSpeed(), 12.0);
}

TEST_F(WKSoundPlayerWithSound, LoopsOverTheSelectionAndStartsInsideIt) {
    fPlayer.SetTimeSelection({1.0, 2.0}, true);
    fPlayer.SetUserLoop(true);
    fPlayer.SetUserTime(1.9);
    fPlayer.SetUserPlay(true);
    WKPlayableRTState q = fPlayer.ComputeRTCurrState(0.2, false);
    EXPECT_TRUE(q.looping);
    EXPECT_FALSE(q.endReached);
    EXPECT_DOUBLE_EQ(q.time, 1.9);
    EXPECT_NEAR(q.nextTime, 1.1, 1e-12);
    fPlayer.SetUserSpeed(-1);
    q = fPlayer.ComputeRTCurrState(0.2, false);
    EXPECT_NEAR(q.nextTime, 1.9, 1e-12);  // backwards from 1.1 wraps at the begin

    // Starting from outside the selection: forward at its begin, backward at its end.
    for (const double speed : {1.0, -1.0}) {
        fPlayer.SetUserPlay(false);
        fPlayer.ComputeRTCurrState(0.01, false);
        fPlayer.SetUserTime(7.0);
        fPlayer.SetUserSpeed(speed);
        fPlayer.SetUserPlay(true);
        q = fPlayer.ComputeRTCurrState(0.01, false);
        EXPECT_DOUBLE_EQ(q.time, speed > 0 ? 1.0 : 2.0);
    }
}

struct EndCase {
    const char* name;
    bool play;
    bool forward;
    bool playAfter;
};

TEST_F(WKSoundPlayerWithSound, ReachingTheEndStopsUnlessFastForwardWasPlaying) {
    const EndCase cases[] = {
        {"play", true, false, false},
        {"forward while playing", true, true, true},
        {"forward from stop", false, true, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        fPlayer.SetUserPlay(false);
        fPlayer.ComputeRTCurrState(0.01, false);
        fPlayer.SetUserTime(9.95);
        fPlayer.SetUserPlay(c.play);
        if (c.forward) fPlayer.DoUserForward();
        const uint32_t counter = fPlayer.GetChangeCounter();
        const WKPlayableRTState q = fPlayer.ComputeRTCurrState(0.1, false);
        EXPECT_TRUE(q.endReached);
        EXPECT_EQ(q.nextTime, 10.0);
        EXPECT_EQ(fPlayer.IsUserPlay(), c.playAfter);
        EXPECT_FALSE(fPlayer.IsUserForward());
        EXPECT_GT(fPlayer.GetChangeCounter(), counter);
    }
}

TEST(WKSoundPlayer, AVerySlowSpeedIsInaudible) {
    WKSoundPlayer player;
    player.SetUserSpeed(0.0005);
    player.SetUserPlay(true);
    EXPECT_FALSE(player.ComputeRTCurrState(kBlock256, false).audible);
    player.SetUserSpeed(0.01);
    EXPECT_TRUE(player.ComputeRTCurrState(kBlock256, false).audible);
}

TEST(WKSoundPlayer, MutingAChannelChangesTheMaskButNotTheCounter) {
    WKSoundPlayer player;
    const uint32_t counter = player.GetChangeCounter();
    EXPECT_TRUE(player.SetUserMutedChannel(3, true));
    EXPECT_FALSE(player.SetUserMutedChannel(3, true));
    EXPECT_TRUE(player.IsUserMutedChannel(3));
    EXPECT_EQ(player.GetUserMutedChannels(), 0x8u);
    EXPECT_FALSE(player.SetUserMutedChannel(16, true));
    EXPECT_FALSE(player.IsUserMutedChannel(16));
    EXPECT_TRUE(player.SetUserMutedChannels(true));
    EXPECT_EQ(player.GetUserMutedChannels(), 0xFFFFu);
    EXPECT_EQ(player.GetChangeCounter(), counter);
}

// Without a sound the play interval is [0, 0]: play stops at the first block, looping or not,
// and the time stays 0 (a loop over an empty interval would wrap by fmod(x, 0), NaN for good).
TEST(WKSoundPlayer, PlayWithoutASoundStopsAtTheFirstBlock) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        WKSoundPlayer player;
        player.SetUserLoop(loop);
        player.SetUserPlay(true);
        const WKPlayableRTState q = player.ComputeRTCurrState(kBlock256, false);
        EXPECT_TRUE(q.endReached);
        EXPECT_FALSE(q.looping);
        EXPECT_EQ(q.nextTime, 0.0);
        EXPECT_FALSE(player.IsUserPlay());
        EXPECT_EQ(player.GetUserTime(), 0.0);
        EXPECT_FALSE(player.ComputeRTCurrState(kBlock256, false).playing);
    }
}

// A seek starts the next block, whose end becomes the play position.
TEST_F(WKSoundPlayerWithSound, ASeekStartsTheNextBlock) {
    fPlayer.SetUserPlay(true);
    fPlayer.ComputeRTCurrState(0.1, false);
    fPlayer.SetUserTime(4.0);
    WKPlayableRTState q = fPlayer.ComputeRTCurrState(0.1, false);
    EXPECT_DOUBLE_EQ(q.time, 4.0);
    EXPECT_DOUBLE_EQ(fPlayer.GetUserTime(), 4.1);
}

TEST_F(WKSoundPlayerWithSound, AttachingSetsTheSoundIntervalAndOneZoneAndHoldsTheProvider) {
    EXPECT_TRUE(fProvider->IsHeld());
    EXPECT_TRUE(fPlayer.IsValidSoundFile());
    EXPECT_DOUBLE_EQ(fPlayer.SoundDuration(), 10.0);
    EXPECT_EQ(fPlayer.GetSoundInterval().end, 10.0);
    ASSERT_EQ(fPlayer.Zones().size(), 1u);
    EXPECT_EQ(fPlayer.Zones()[0].provider, fProvider);
    EXPECT_DOUBLE_EQ(fPlayer.Zones()[0].localEnd, 10.0);
    fPlayer.SetTimeSelection({8.0, 9.0}, true);
    const uint32_t counter = fPlayer.GetChangeCounter();
    fPlayer.SetAttachedProvider(fProvider);  // the same identifier: nothing
    EXPECT_EQ(fPlayer.GetChangeCounter(), counter);
    fPlayer.SetAttachedProvider(nullptr);
    EXPECT_FALSE(fProvider->IsHeld());
    EXPECT_TRUE(fPlayer.Zones().empty());
    EXPECT_EQ(fPlayer.GetTimeSelection().end, 0.0);
    EXPECT_FALSE(fPlayer.IsValidSoundFile());
}

// Each way the user starts the sound from a stop first looks at its file: a file that another
// program rewrote shorter in place is read again, and the start plays it over its new length; a
// file that no reader takes any more refuses the start, counted, and nothing plays silence in
// the sound's place.
TEST_F(WKSoundPlayerWithSound, AStartFromAStopFollowsTheFileAndRefusesASoundThatCannotBeRead) {
    struct Start {
        const char* what;
        std::function<bool(WKSoundPlayer&)> start;
    };
    const Start starts[] = {
        {"play", [](WKSoundPlayer& player) { return player.SetUserPlay(true); }},
        {"the play key", [](WKSoundPlayer& player) { return player.DoUserTogglePlay(); }},
        {"rewind", [](WKSoundPlayer& player) { return player.DoUserRewind(); }},
        {"fast forward", [](WKSoundPlayer& player) { return player.DoUserForward(); }},
        {"scrub", [](WKSoundPlayer& player) { return player.SetUserScrubMode(true); }},
    };
    const std::string path = fProvider->GetFilePath().c_str();
    const std::string four = fFolder / "four.wav";
    ASSERT_TRUE(WriteSparseWav16(four, 2, 176400, 44100));
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        ASSERT_TRUE(CopyInPlace(four, path));
        EXPECT_TRUE(start.start(fPlayer));
        EXPECT_TRUE(fPlayer.IsStarted());
        EXPECT_DOUBLE_EQ(fPlayer.GetSoundInterval().end, 4.0);
        fPlayer.SetUserScrubMode(false);
        fPlayer.SetUserPlay(false);
        ASSERT_FALSE(fPlayer.IsStarted());

        ASSERT_TRUE(CutFile(path, 20));
        const uint32_t refused = fPlayer.GetRefusedStartCount();
        const uint32_t counter = fPlayer.GetChangeCounter();
        EXPECT_FALSE(start.start(fPlayer));
        EXPECT_FALSE(fPlayer.IsStarted());
        EXPECT_EQ(fPlayer.GetRefusedStartCount(), refused + 1);
        EXPECT_EQ(fProvider->GetError(), WKProvider::kErrorFailed);
        // Asked again, it stays refused without reading anything again.
        const uint32_t stamp = fProvider->GetDescriptionStamp();
        EXPECT_FALSE(start.start(fPlayer));
        EXPECT_EQ(fProvider->GetDescriptionStamp(), stamp);
        EXPECT_GT(fPlayer.GetChangeCounter(), counter) << "the attachment was renewed";
    }
}

TEST(WKSoundPlayer, ScrubbingMakesAndDropsItsScrubber) {
    WKSoundPlayer player;
    EXPECT_TRUE(player.SetUserScrubMode(true));
    EXPECT_FALSE(player.SetUserScrubMode(true));
    EXPECT_TRUE(player.ComputeRTCurrState(kBlock256, false).scrubbing);
    EXPECT_FALSE(player.DoUserToEnd());
    EXPECT_TRUE(player.SetUserScrubMode(false));
    EXPECT_FALSE(player.ComputeRTCurrState(kBlock256, false).scrubbing);
}

// The scrub's targets as the ruler sends them, the last past an end of the 10 s sound, then
// blocks of 0.1 s while the pointer rests and after the release: every block's times, and the
// player's time, stay within [0, 10], and the scrub comes to rest at the end it went towards.
// Following the speed, the scrub coasts on after its last target (here for as long as the blocks
// run), towards the end the pointer moved to.
TEST_F(WKSoundPlayerWithSound, AScrubStaysWithinTheSound) {
    constexpr uint32_t kFollowTarget = 1;
    constexpr uint32_t kFollowSpeed = 2;
    struct Case {
        const char* what;
        bool scratch;
        uint32_t mode;
        std::vector<double> targets;
        double rest;
    };
    const Case cases[] = {
        {"without scratching, past the end", false, kFollowTarget, {9.0, 25.0}, 10.0},
        {"without scratching, before the start", false, kFollowTarget, {1.0, -3.0}, 0.0},
        {"following the target past the end", true, kFollowTarget, {9.5, 40.0}, 10.0},
        {"following the target before the start", true, kFollowTarget, {0.5, -8.0}, 0.0},
        {"following the speed towards the end", true, kFollowSpeed, {9.2, 9.6}, 10.0},
        {"following the speed towards the start", true, kFollowSpeed, {0.8, 0.4}, 0.0},
    };
    const auto now = [] { return ZKSys::GetCurrentApplicationTimeMicroSec() * 1e-6; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerSettings settings;
        settings.Player(&WKSoundSettings::Player::scratchEnabled, c.scratch)
            .Player(&WKSoundSettings::Player::scratchAlgoMode, c.mode)
            .Player(&WKSoundSettings::Player::scratchAutoStopDelay, 1000.0);
        // The scrub begins where the pointer is pressed, the first target.
        fPlayer.SetUserScrubMode(false);
        fPlayer.SetUserTime(c.targets.front());
        fPlayer.ComputeRTCurrState(0.1, false);
        ASSERT_TRUE(fPlayer.SetUserScrubMode(true));
        // The times of 100 blocks of 0.1 s furthest outside [0, 10] (0 when none is).
        const auto blocksOutside = [this] {
            const auto outside = [](double t) { return std::max({0.0, -t, t - 10.0}); };
            double furthest = 0.0;
            for (int block = 0; block < 100; ++block) {
                const WKPlayableRTState q = fPlayer.ComputeRTCurrState(0.1, false);
                furthest = std::max({furthest, outside(q.time), outside(q.nextTime),
                                     outside(fPlayer.GetUserTime())});
            }
            return furthest;
        };
        for (const double target : c.targets) {
            // Following the speed, the speed is the distance over the time between targets: a
            // pointer moved at a few seconds of sound per second.
            const double sent = now();
            while (c.mode == kFollowSpeed && now() - sent < 0.06) std::this_thread::yield();
            fPlayer.SetUserTime(target);
            EXPECT_TRUE(fPlayer.GetUserTime() >= 0.0 && fPlayer.GetUserTime() <= 10.0)
                << target << " " << fPlayer.GetUserTime();
        }
        EXPECT_EQ(blocksOutside(), 0.0) << "held";
        EXPECT_EQ(fPlayer.GetUserTime(), c.rest);
        ASSERT_TRUE(fPlayer.SetUserScrubMode(false));
        EXPECT_EQ(blocksOutside(), 0.0) << "released";
        EXPECT_EQ(fPlayer.GetUserTime(), c.rest);
    }
}

// A test audio thread computes blocks without pause while the main thread scrubs past both ends
// of the sound, in each kind of scrub, starting and ending scrubs: every scrubbing block's times
// and the player's time stay within the sound, and no block allocates or locks. Under
// ThreadSanitizer this also proves the hand-over of the targets and of the bounds.
class WKSoundPlayerScrubThreads : public WKSoundPlayerWithSound {};

TEST_F(WKSoundPlayerScrubThreads, BlocksStayWithinTheSoundWhileTheMainThreadScrubsPastItsEnds) {
    PlayerSettings settings;
    settings.Player(&WKSoundSettings::Player::scratchAutoStopDelay, 1000.0);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::atomic<bool> within{true};
    uint64_t heapCalls = 0, lockCalls = 0, scrubbing = 0;
    std::thread audio([&] {
        AllocationCounter counter;
        while (!stop.load(std::memory_order_acquire)) {
            {
                WKAudioGateBlock block;
                if (block.IsEntered()) {
                    const WKPlayableRTState q = fPlayer.ComputeRTCurrState(kBlock256, false);
                    if (q.scrubbing) {
                        ++scrubbing;
                        if (!(q.time >= 0.0 && q.time <= 10.0 && q.nextTime >= 0.0 &&
                              q.nextTime <= 10.0))
                            within = false;
                    }
                }
            }
            blocks.fetch_add(1, std::memory_order_release);
        }
        heapCalls = counter.Count();
        lockCalls = counter.LockCount();
    });
    const double targets[] = {30.0, 9.99, -5.0, 0.01, 12.5, 4.0, -0.5};
    for (int step = 0; step < 300; ++step) {
        if (step % 50 == 0) {
            // Each scrub begins with the settings of the moment: without scratching, following
            // the target, following the speed.
            fPlayer.SetUserScrubMode(false);
            settings.Player(&WKSoundSettings::Player::scratchEnabled, step % 150 != 0)
                .Player(&WKSoundSettings::Player::scratchAlgoMode, step % 150 == 100 ? 2u : 1u);
            fPlayer.SetUserScrubMode(true);
        }
        fPlayer.SetUserTime(targets[step % std::size(targets)]);
        const double time = fPlayer.GetUserTime();
        EXPECT_TRUE(time >= 0.0 && time <= 10.0) << step << " " << time;
        const uint64_t seen = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < seen + 2) std::this_thread::yield();
    }
    fPlayer.SetUserScrubMode(false);
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(within.load());
    EXPECT_GT(scrubbing, 0u);
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(lockCalls, 0u);
}

TEST(WKSoundPlayer, VolumeAndGainFollowEachOtherWithinTheirBounds) {
    WKSoundPlayer player;
    EXPECT_TRUE(player.SetUserVolume(-6.0));
    EXPECT_NEAR(player.GetUserGain(), std::pow(10.0, -0.3), 1e-12);
    EXPECT_TRUE(player.SetUserVolume(100.0));
    EXPECT_EQ(player.GetUserVolume(), 12.0);
    EXPECT_TRUE(player.SetUserVolume(-42.0));
    EXPECT_EQ(player.GetUserGain(), 0.0);
    EXPECT_TRUE(player.SetUserGain(1000.0));
    EXPECT_NEAR(player.GetUserGain(), std::pow(10.0, 0.6), 1e-12);
    EXPECT_NEAR(player.GetUserVolume(), 12.0, 1e-9);
}

// The zone sectors of the player's one zone; an empty track part (a still block) has none, where
// its fractions would be 0/0.
TEST_F(WKSoundPlayerWithSound, AnEmptyTrackPartGivesNoZoneSector) {
    WKAudioZoneDesc desc;
    desc.reserve(kWKEngineZoneSectorReserve);
    WKAudioHelpers::ComputeZoneDesc(&desc, fPlayer.Zones(), {2.0, 2.0});
    EXPECT_TRUE(desc.empty());
    WKAudioHelpers::ComputeZoneDesc(&desc, fPlayer.Zones(), {2.0, 2.5});
    ASSERT_EQ(desc.size(), 1u);
    EXPECT_TRUE(desc[0].wholeBlock);
    EXPECT_FALSE(desc[0].hasFadeIn);
    WKAudioHelpers::ComputeZoneDesc(&desc, fPlayer.Zones(), {-0.1, 0.1});
    ASSERT_EQ(desc.size(), 1u);
    EXPECT_TRUE(desc[0].hasFadeIn);
    EXPECT_NEAR(desc[0].blockPart.begin, (-0.0025 + 0.1) / 0.2, 1e-12);
    EXPECT_NEAR(desc[0].fadeInRamp.begin, 0.0, 1e-9);
}

}  // namespace
