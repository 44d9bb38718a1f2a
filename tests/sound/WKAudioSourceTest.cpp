#include "sound/player/WKAudioSource.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioGate.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/sound/HeldAudioBlock.h"
#include "tests/sound/ProviderFixtures.h"
#include "tests/sound/SoundFileFixtures.h"
#include "tests/sound/TestAudioOwner.h"

namespace {

constexpr double kRate = 44100.0;
constexpr uint64_t kBlock = 256;
constexpr uint32_t kPlaying = kWKAudioOwnerMixesAudio;
const char* const kPreparedLine =
    "# AUDIO: Has inited document with ChannelCount:2 BufferSize:256 SampleRate:44100.\n";
const char* const kReleasedLine = "# AUDIO: Has released document audio resources.\n";

// A source over a stereo WAV of constant samples written by the test, loaded at once (no worker).
class WKAudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        fSettings.Simultaneous(1);
        WKSoundSettings::sShared.SetRealTime(false);
        WKProviderMgr::sShared.RemoveAllProviders();
        fPath = fFolder / "half.wav";
        ASSERT_TRUE(WriteSndFile(fPath, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate,
                                 std::vector<double>(2 * 44100, 0.5)));
        ASSERT_TRUE(fDevice.Setup(2, kBlock, kRate));
    }
    void TearDown() override { WKProviderMgr::sShared.RemoveAllProviders(); }

    // The next block's samples, all channels one after the other; empty when there is no block.
    static std::vector<double> Next(WKAudioSource* source) {
        WTSampleBuffer<double>* block = nullptr;
        source->GetNextAudioBlock(&block, 0);
        std::vector<double> samples;
        if (block == nullptr) return samples;
        for (uint32_t c = 0; c < block->ChannelCount(); ++c) {
            const double* p = block->SamplePtrConst(c, 0);
            samples.insert(samples.end(), p, p + block->FrameCount());
        }
        return samples;
    }

    static bool AllEqual(const std::vector<double>& samples, double value) {
        for (const double s : samples) {
            if (s != value) return false;
        }
        return !samples.empty();
    }

    ProviderSettings fSettings;
    TestFolder fFolder;
    std::string fPath;
    WKAudioInfo fDevice;
};

struct LogCase {
    const char* name;
    uint32_t flags;
    std::vector<std::string> lines;
};

// A registered owner's source logs its preparation once however often the same format comes, and
// its release; an owner that is not registered logs neither.
TEST_F(WKAudioSourceTest, LogsPreparationOnceAndReleaseOnlyForRegisteredOwners) {
    const LogCase cases[] = {
        {"registered", kPlaying, {kPreparedLine, kReleasedLine}},
        {"not registered", kPlaying | kWKAudioOwnerNotRegistered, {}},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestAudioOwner owner(7, c.flags, fPath);
        WKAudioSource source(owner);
        LogCapture log;
        ASSERT_TRUE(source.PrepareAudioResources(fDevice));
        ASSERT_TRUE(source.PrepareAudioResources(fDevice));
        EXPECT_TRUE(source.IsPrepared());
        EXPECT_EQ(source.LevelCount(), 2u);
        source.ReleaseAudioResources();
        source.ReleaseAudioResources();
        EXPECT_EQ(log.Take(), c.lines);
        EXPECT_EQ(source.LevelCount(), 0u);
    }
}

TEST_F(WKAudioSourceTest, GivesNoBlockUnlessPreparedAndAnotherFormatPreparesAgain) {
    TestAudioOwner owner(1, kPlaying, fPath);
    WKAudioSource source(owner);
    EXPECT_TRUE(Next(&source).empty());
    ASSERT_TRUE(source.PrepareAudioResources(fDevice));
    EXPECT_EQ(Next(&source).size(), 2 * kBlock);
    WKAudioInfo mono;
    ASSERT_TRUE(mono.Setup(1, 128, 48000.0));
    ASSERT_TRUE(source.PrepareAudioResources(mono));
    EXPECT_EQ(Next(&source).size(), 128u);
    EXPECT_EQ(source.LevelCount(), 1u);
    source.ReleaseAudioResources();
    EXPECT_TRUE(Next(&source).empty());
}

TEST_F(WKAudioSourceTest, AnOwnerThatDoesNotMixAudioBindsNoSoundAndPlaysSilence) {
    TestAudioOwner owner(2, 0, fPath);
    WKAudioSource source(owner);
    source.SynchronizeWithDoc(true);
    EXPECT_EQ(source.Player().GetAttachedProvider(), nullptr);
    EXPECT_TRUE(WKProviderMgr::sShared.GetProviders().empty());
    ASSERT_TRUE(source.PrepareAudioResources(fDevice));
    source.Player().SetUserPlay(true);
    for (int b = 0; b < 3; ++b) EXPECT_TRUE(AllEqual(Next(&source), 0.0)) << b;
    EXPECT_EQ(source.GetLevel(0), 0.0);
}

// Gain 3 on a constant 0.5: the levels are measured before clipping (1.5), the output is clipped
// to 1 and the overflow flag is set; once stopped (after the fade-out block) the block is zeros,
// with zero levels, no overflow, and the last block does not count as audible.
TEST_F(WKAudioSourceTest, MeasuresLevelsBeforeClippingAndGivesZerosOnceStopped) {
    TestAudioOwner owner(3, kPlaying, fPath);
    WKAudioSource source(owner);
    source.SynchronizeWithDoc(false);
    ASSERT_NE(source.Player().GetAttachedProvider(), nullptr);
    ASSERT_TRUE(source.PrepareAudioResources(fDevice));
    ASSERT_TRUE(source.Player().SetUserGain(3.0));
    EXPECT_TRUE(AllEqual(Next(&source), 0.0));
    source.Player().SetUserPlay(true);
    Next(&source);
    EXPECT_TRUE(AllEqual(Next(&source), 1.0));
    EXPECT_TRUE(source.IsLastBlockAudible());
    EXPECT_NEAR(source.GetLevel(0), 1.5, 1e-12);
    EXPECT_NEAR(source.GetLevel(1), 1.5, 1e-12);
    EXPECT_TRUE(source.IsOverflow());

    source.Player().SetUserPlay(false);
    Next(&source);
    EXPECT_TRUE(AllEqual(Next(&source), 0.0));
    EXPECT_FALSE(source.IsLastBlockAudible());
    EXPECT_EQ(source.GetLevel(0), 0.0);
    EXPECT_EQ(source.GetLevel(1), 0.0);
    EXPECT_FALSE(source.IsOverflow());
}

// A test thread stays inside a block of the source's gate: the release logs the 50 ms warning
// and returns only after the block has left.
TEST_F(WKAudioSourceTest, ReleaseWaitsForABlockInProgressPastTheWarning) {
    WKAudioGate gate;
    TestAudioOwner owner(4, kPlaying | kWKAudioOwnerNotRegistered, fPath);
    WKAudioSource source(owner, &gate);
    ASSERT_TRUE(source.PrepareAudioResources(fDevice));
    LogCapture log(true);
    HeldAudioBlock block(gate, log);
    ASSERT_TRUE(block.Entered());
    source.ReleaseAudioResources();
    EXPECT_TRUE(block.HasLeft());
    const std::vector<std::string> lines = block.TakeLines(log);
    EXPECT_FALSE(source.IsPrepared());
    EXPECT_EQ(lines, std::vector<std::string>{
                         "# AUDIO Warning: Time-out of 50.000 ms, waiting for (mIsInCallback).\n"});
}

// A provider that a source's player holds is never deleted under it: removing it is refused and a
// removal of every provider keeps it, until the player lets go.
TEST_F(WKAudioSourceTest, AHeldProviderOutlivesItsRemovalUntilThePlayerLetsGo) {
    WKProvider* provider = nullptr;
    {
        TestAudioOwner owner(5, kPlaying, fPath);
        WKAudioSource source(owner);
        source.SynchronizeWithDoc(false);
        provider = source.Player().GetAttachedProvider();
        ASSERT_NE(provider, nullptr);
        EXPECT_FALSE(WKProviderMgr::sShared.RemoveProvider(provider));
        WKProviderMgr::sShared.RemoveAllProviders();
        EXPECT_EQ(WKProviderMgr::sShared.GetProviderByID(provider->GetID()), provider);
        ASSERT_TRUE(source.PrepareAudioResources(fDevice));
        source.Player().SetUserPlay(true);
        Next(&source);
        EXPECT_TRUE(AllEqual(Next(&source), 0.5));
    }
    EXPECT_FALSE(provider->IsHeld());
    EXPECT_TRUE(WKProviderMgr::sShared.RemoveProvider(provider));
    EXPECT_TRUE(WKProviderMgr::sShared.GetProviders().empty());
}

// A constant stereo WAV of the seconds at the path, for the files that replace the test's sound.
bool WriteConstantWav(const std::string& path, double seconds, double value) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    return WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate,
                        std::vector<double>(2 * frames, value));
}

// The file written again as a sound editor exports it: beside, then renamed over the old one,
// which a provider that maps it keeps reading whole.
bool ReexportWav(const std::string& path, double seconds, double value) {
    const std::string beside = path + ".part";
    return WriteConstantWav(beside, seconds, value) &&
           std::rename(beside.c_str(), path.c_str()) == 0;
}

// The loaded-sounds window points the sound a Score plays at a shorter file, and the Score takes
// that file: the player's interval is the new sound's, it plays the new samples, and it holds the
// provider once, as before.
TEST_F(WKAudioSourceTest, ASoundReplacedUnderThePlayerRenewsItsIntervalAndPlaysTheNewFile) {
    const std::string shorter = fFolder / "quarter.wav";
    ASSERT_TRUE(WriteConstantWav(shorter, 0.25, 0.25));
    WKProvider* provider = nullptr;
    {
        TestAudioOwner owner(6, kPlaying, fPath);
        WKAudioSource source(owner);
        source.SynchronizeWithDoc(false);
        provider = source.Player().GetAttachedProvider();
        ASSERT_NE(provider, nullptr);
        ASSERT_DOUBLE_EQ(source.Player().GetSoundInterval().end, 1.0);

        ASSERT_EQ(WKProviderMgr::sShared.ReplaceSoundProvider(ZKFilePath(fPath.c_str()),
                                                              ZKFilePath(shorter.c_str()), true),
                  0);
        owner.SetSoundPath(shorter);
        source.SynchronizeWithDoc(false);
        EXPECT_EQ(source.Player().GetAttachedProvider(), provider);
        EXPECT_DOUBLE_EQ(source.Player().GetSoundInterval().end, 0.25);
        ASSERT_TRUE(source.PrepareAudioResources(fDevice));
        source.Player().SetUserPlay(true);
        Next(&source);
        EXPECT_TRUE(AllEqual(Next(&source), 0.25));
    }
    EXPECT_FALSE(provider->IsHeld());
}

// A Score closed, its sound file overwritten by another program, then opened again: the new
// source reads the file as it is now. A sound that another Score still plays is left to it, and a
// third Score opened meanwhile shares what that one plays.
TEST_F(WKAudioSourceTest, ASoundFileChangedOnDiskIsReadAgainUnlessAScoreStillPlaysIt) {
    {
        TestAudioOwner first(7, kPlaying, fPath);
        WKAudioSource closed(first);
        closed.SynchronizeWithDoc(false);
        ASSERT_NE(closed.Player().GetAttachedProvider(), nullptr);
    }
    ASSERT_TRUE(ReexportWav(fPath, 2.0, 0.125));
    TestAudioOwner again(8, kPlaying, fPath);
    WKAudioSource reopened(again);
    reopened.SynchronizeWithDoc(false);
    ASSERT_NE(reopened.Player().GetAttachedProvider(), nullptr);
    EXPECT_DOUBLE_EQ(reopened.Player().GetSoundInterval().end, 2.0);
    ASSERT_TRUE(reopened.PrepareAudioResources(fDevice));
    reopened.Player().SetUserPlay(true);
    Next(&reopened);
    EXPECT_TRUE(AllEqual(Next(&reopened), 0.125));

    // Changed again while that Score plays it: another Score shares what it plays.
    ASSERT_TRUE(ReexportWav(fPath, 0.5, 0.75));
    TestAudioOwner third(9, kPlaying, fPath);
    WKAudioSource meanwhile(third);
    meanwhile.SynchronizeWithDoc(false);
    EXPECT_EQ(meanwhile.Player().GetAttachedProvider(), reopened.Player().GetAttachedProvider());
    EXPECT_DOUBLE_EQ(reopened.Player().GetSoundInterval().end, 2.0);
    EXPECT_DOUBLE_EQ(meanwhile.Player().GetSoundInterval().end, 2.0);
    EXPECT_TRUE(AllEqual(Next(&reopened), 0.125));
}

}  // namespace
