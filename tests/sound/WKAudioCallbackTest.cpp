#include "sound/player/WKAudioCallback.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioMemory.h"
#include "sound/realtime/WKSoundBandPass.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/AllocationCounter.h"
#include "tests/sound/PlayerScript.h"
#include "tests/sound/SoundFileFixtures.h"

namespace {

constexpr double kRate = 44100.0;
constexpr uint64_t kBlock = 256;
// The start and stop fades at 44.1 kHz: ⌊0.005 · 44100 + 0.5⌋ frames.
constexpr uint64_t kBornFade = 221;

// One rendered block, planar.
struct Block {
    bool result = false;
    std::vector<std::vector<double>> channels;
};

// Blocks of a player over a WAV that the test writes (32-bit float, so the provider's samples are
// the file's exactly), on a device of the given format.
class WKAudioCallbackRender : public ::testing::Test {
protected:
    void TearDown() override {
        fPlayer.SetAttachedProvider(nullptr);
        fMemory.ReleaseAudioResources();
        WKProviderMgr::sShared.RemoveAllProviders();
    }

    // Writes the interleaved samples as a WAV, loads it and attaches it; prepares the device.
    void Setup(uint32_t soundChannels, const std::vector<double>& samples, uint32_t deviceChannels,
               double deviceRate) {
        WKProviderMgr::sShared.RemoveAllProviders();
        const std::string path = fFolder / "sound.wav";
        ASSERT_TRUE(
            WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, soundChannels, kRate, samples));
        fFile = samples;
        fSoundChannels = soundChannels;
        WKProvider* provider = WKProviderMgr::sShared.RegisterProvider(ZKFilePath(path));
        ASSERT_NE(provider, nullptr);
        ASSERT_EQ(provider->LoadSoundSync(), 0);
        fPlayer.SetAttachedProvider(provider);
        ASSERT_TRUE(fDevice.Setup(deviceChannels, kBlock, deviceRate));
        ASSERT_TRUE(fMemory.PrepareAudioResources(fDevice));
    }

    Block Render() {
        Block block;
        fCallback.UpdatePlayerRTState(&fPlayer, kBlock / fDevice.sampleRate, false);
        WTSampleBuffer<double>* out = fMemory.RetainWorkingBuffer(1);
        EXPECT_NE(out, nullptr);
        if (out == nullptr) return block;
        block.result = fCallback.GrabAudioBlockOfPlayer(out, fPlayer, nullptr);
        for (uint32_t c = 0; c < out->ChannelCount(); ++c) {
            const double* p = out->SamplePtrConst(c, 0);
            block.channels.emplace_back(p, p + out->FrameCount());
        }
        fMemory.ReleaseWorkingBuffer(out);
        EXPECT_TRUE(fMemory.AreAllWorkingBuffersAndMatrixesReleased());
        return block;
    }

    // The file's sample of a channel at a frame, as the provider holds it (float).
    double File(uint32_t channel, int64_t frame) const {
        return static_cast<double>(static_cast<float>(fFile[frame * fSoundChannels + channel]));
    }

    // A silent first block, then play: the first block that plays.
    Block StartPlaying() {
        EXPECT_FALSE(Render().result);
        fPlayer.SetUserPlay(true);
        return Render();
    }

    TestFolder fFolder;
    WKAudioMemory fMemory;
    WKAudioCallback fCallback{&fMemory, true};
    WKSoundPlayer fPlayer;
    WKAudioInfo fDevice;
    std::vector<double> fFile;
    uint32_t fSoundChannels = 0;
};

std::vector<double> Sine(uint32_t channels, uint64_t frames, double hz) {
    std::vector<double> samples(frames * channels);
    for (uint64_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < channels; ++c) {
            samples[f * channels + c] = 0.5 * std::sin(2.0 * std::numbers::pi * hz * (c + 1) *
                                                       static_cast<double>(f) / kRate);
        }
    }
    return samples;
}

TEST_F(WKAudioCallbackRender, SpeedOneAtEqualRatesCopiesTheFileExactlyAfterTheFadeIn) {
    Setup(2, MakeTone(2, 44100, kRate), 2, kRate);
    const Block first = StartPlaying();
    ASSERT_TRUE(first.result);
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint64_t f = 0; f < kBlock; ++f) {
            if (f < kBornFade) {
                EXPECT_LE(std::fabs(first.channels[c][f]), std::fabs(File(c, f)) + 1e-12);
            } else {
                ASSERT_EQ(first.channels[c][f], File(c, f)) << c << " " << f;
            }
        }
    }
    EXPECT_EQ(first.channels[0][0], 0.0);
    const Block second = Render();
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint64_t f = 0; f < kBlock; ++f) ASSERT_EQ(second.channels[c][f], File(c, kBlock + f));
    }
}

TEST_F(WKAudioCallbackRender, SpeedMinusOneGivesTheFileReversed) {
    Setup(2, MakeTone(2, 44100, kRate), 2, kRate);
    fPlayer.SetUserTime(0.5);
    fPlayer.SetUserSpeed(-1.0);
    StartPlaying();
    const Block block = Render();
    const int64_t end = 22050 - static_cast<int64_t>(kBlock);
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint64_t f = 0; f < kBlock; ++f) {
            ASSERT_EQ(block.channels[c][f], File(c, end - 1 - static_cast<int64_t>(f))) << f;
        }
    }
}

// A 44.1 kHz mono sine on a 48 kHz stereo device: resampled (step 0.91875), continuous from block
// to block, and at 0.707 on both outputs.
TEST_F(WKAudioCallbackRender, ResamplesToTheDeviceRateContinuouslyAndSpreadsMonoOverBothOutputs) {
    Setup(1, Sine(1, 44100, 1000.0), 2, 48000.0);
    StartPlaying();
    double worst = 0.0;
    for (int b = 1; b <= 8; ++b) {
        const Block block = Render();
        for (uint64_t f = 0; f < kBlock; ++f) {
            const double t = static_cast<double>(b * kBlock + f) / 48000.0;
            const double expected =
                0.70710678 * 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * t);
            for (uint32_t c = 0; c < 2; ++c) {
                worst = std::max(worst, std::fabs(block.channels[c][f] - expected));
            }
        }
    }
    EXPECT_LT(worst, 2e-3);
}

TEST_F(WKAudioCallbackRender, StereoOnFourOutputsGoesOneTwoOneTwo) {
    Setup(2, MakeTone(2, 44100, kRate), 4, kRate);
    StartPlaying();
    const Block block = Render();
    for (uint64_t f = 0; f < kBlock; ++f) {
        ASSERT_NEAR(block.channels[0][f], File(0, kBlock + f), 1e-12);
        ASSERT_NEAR(block.channels[1][f], File(1, kBlock + f), 1e-12);
        ASSERT_EQ(block.channels[2][f], block.channels[0][f]);
        ASSERT_EQ(block.channels[3][f], block.channels[1][f]);
    }
}

TEST_F(WKAudioCallbackRender, AStepOfAHundredSourceFramesPerFrameIsSilent) {
    Setup(1, Sine(1, 44100, 1000.0), 1, kRate);
    WTSampleBuffer<double>* buffer = fMemory.RetainWorkingBuffer(2);
    ASSERT_NE(buffer, nullptr);
    buffer->FillWithNoise(0.5, kWKSampleRangeAll);
    bool exact = true;
    EXPECT_FALSE(fCallback.GrabAudioBlockOfProvider(buffer, 0.0, *fPlayer.GetAttachedProvider(),
                                                    0.1, 1.0, 100.0, WKAudioCallback::kModeDefault,
                                                    true, &exact));
    EXPECT_TRUE(buffer->IsAlmostZero(kWKSampleRangeAll, 0.0));
    fMemory.ReleaseWorkingBuffer(buffer);
}

struct EndingCase {
    const char* name;
    bool mute;
    bool resultAfter;
};

// A stop gives one block that fades out, then silence and false; a mute the same fade, then silence
// that still counts as playing.
TEST_F(WKAudioCallbackRender, StopAndMuteFadeOutOverOneBlockThenGoSilent) {
    const EndingCase cases[] = {{"stop", false, false}, {"mute", true, true}};
    Setup(2, MakeTone(2, 44100, kRate), 2, kRate);
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        fPlayer.SetUserMute(false);
        fPlayer.SetUserPlay(false);
        fPlayer.SetUserTime(0.0);
        StartPlaying();
        Render();
        if (c.mute) {
            fPlayer.SetUserMute(true);
        } else {
            fPlayer.SetUserPlay(false);
        }
        const Block fading = Render();
        EXPECT_TRUE(fading.result);
        const int64_t start = 2 * static_cast<int64_t>(kBlock);
        for (uint64_t f = 0; f < kBlock - kBornFade; ++f) {
            ASSERT_EQ(fading.channels[0][f], File(0, start + static_cast<int64_t>(f)));
        }
        EXPECT_LT(std::fabs(fading.channels[0][kBlock - 1]), 0.01);
        const Block after = Render();
        EXPECT_EQ(after.result, c.resultAfter);
        for (const std::vector<double>& channel : after.channels) {
            for (const double sample : channel) ASSERT_EQ(sample, 0.0);
        }
    }
}

// What the channel mutes leave of a channel of constant samples.
enum class MuteEffect { kKept, kZeros, kFadesOut, kFadesIn };

struct ChannelMuteCase {
    const char* name;
    uint64_t before;
    uint64_t after;
    MuteEffect effects[4];
};

// Four outputs of 0.5 through each pair of masks: a channel turning muted sounds until a fade over
// the block's last born-fade frames, one turning back fades in over as many first frames, one
// muted in both blocks is silent and the others keep every sample. Bits beyond the outputs touch
// nothing (nor anything outside the buffer, under ASan).
TEST_F(WKAudioCallbackRender, ChannelMutesFadeEachOutputOnItsOwn) {
    using enum MuteEffect;
    const ChannelMuteCase cases[] = {
        {"none", 0, 0, {kKept, kKept, kKept, kKept}},
        {"1 turns muted", 0, 0b10, {kKept, kFadesOut, kKept, kKept}},
        {"1 stays muted", 0b10, 0b10, {kKept, kZeros, kKept, kKept}},
        {"1 turns back", 0b10, 0, {kKept, kFadesIn, kKept, kKept}},
        {"all sixteen muted", 0b0110, 0xFFFF, {kFadesOut, kZeros, kZeros, kFadesOut}},
        {"each way at once", 0b1001, 0b0011, {kZeros, kFadesOut, kKept, kFadesIn}},
        {"beyond the outputs", 0xFFF0, 0xFFFFFFFFFFFFFFF0, {kKept, kKept, kKept, kKept}},
    };
    Setup(2, MakeTone(2, 4096, kRate), 4, kRate);
    for (const ChannelMuteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WTSampleBuffer<double>* buffer = fMemory.RetainWorkingBuffer(1);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->ChannelCount(), 4u);
        ASSERT_EQ(buffer->FrameCount(), kBlock);
        for (uint32_t ch = 0; ch < 4; ++ch) std::fill_n(buffer->SamplePtr(ch, 0), kBlock, 0.5);
        WKAudioCallback::ApplyChannelMutes(buffer, c.before, c.after);
        for (uint32_t ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            const double* p = buffer->SamplePtrConst(ch, 0);
            switch (c.effects[ch]) {
                case kKept:
                    for (uint64_t f = 0; f < kBlock; ++f) ASSERT_EQ(p[f], 0.5) << f;
                    break;
                case kZeros:
                    for (uint64_t f = 0; f < kBlock; ++f) ASSERT_EQ(p[f], 0.0) << f;
                    break;
                case kFadesOut:
                    for (uint64_t f = 0; f < kBlock - kBornFade; ++f) ASSERT_EQ(p[f], 0.5) << f;
                    for (uint64_t f = kBlock - kBornFade + 1; f < kBlock; ++f) {
                        ASSERT_LE(p[f], p[f - 1]) << f;
                    }
                    EXPECT_LT(p[kBlock - kBornFade + kBornFade / 2], 0.45);
                    EXPECT_LT(p[kBlock - 1], 0.01);
                    break;
                case kFadesIn:
                    EXPECT_LT(p[0], 0.01);
                    for (uint64_t f = 1; f < kBornFade; ++f) ASSERT_GE(p[f], p[f - 1]) << f;
                    EXPECT_LT(p[kBornFade / 2], 0.45);
                    for (uint64_t f = kBornFade; f < kBlock; ++f) ASSERT_EQ(p[f], 0.5) << f;
                    break;
            }
        }
        fMemory.ReleaseWorkingBuffer(buffer);
    }
}

// Playing stereo, output 1 muted and unmuted through the player: output 0 stays the file's, sample
// for sample; output 1 is the file's until the fade, then silent, then fades back in.
TEST_F(WKAudioCallbackRender, AMutedOutputFallsSilentWhileTheOtherPlaysTheFile) {
    Setup(2, MakeTone(2, 44100, kRate), 2, kRate);
    StartPlaying();
    Render();
    const uint32_t counter = fPlayer.GetChangeCounter();
    ASSERT_TRUE(fPlayer.SetUserMutedChannel(1, true));
    EXPECT_EQ(fPlayer.GetChangeCounter(), counter);
    for (int b = 2; b < 6; ++b) {
        SCOPED_TRACE(b);
        if (b == 4) {
            ASSERT_TRUE(fPlayer.SetUserMutedChannel(1, false));
        }
        const Block block = Render();
        ASSERT_TRUE(block.result);
        const int64_t start = b * static_cast<int64_t>(kBlock);
        for (uint64_t f = 0; f < kBlock; ++f) {
            const int64_t frame = start + static_cast<int64_t>(f);
            ASSERT_EQ(block.channels[0][f], File(0, frame)) << f;
            const double right = block.channels[1][f];
            if (b == 2 && f < kBlock - kBornFade) {
                ASSERT_EQ(right, File(1, frame)) << f;
            }
            if (b == 3) {
                ASSERT_EQ(right, 0.0) << f;
            }
            if (b == 4 && f >= kBornFade) {
                ASSERT_EQ(right, File(1, frame)) << f;
            }
            if (b == 5) {
                ASSERT_EQ(right, File(1, frame)) << f;
            }
        }
        if (b == 2) {
            EXPECT_LT(std::fabs(block.channels[1][kBlock - 1]), 0.01);
        }
        if (b == 4) {
            EXPECT_LT(std::fabs(block.channels[1][0]), 0.01);
        }
    }
}

// A sound of 18 channels on a stereo device: only its first 16 channels are read, which is all the
// pools hold. Channel 0 carries 0.25 and channels 16 and 17 carry 0.9, so any read past the 16th
// would show on the outputs (or overrun a pool under the sanitizers).
TEST_F(WKAudioCallbackRender, ReadsAtMostSixteenChannelsOfASound) {
    constexpr uint32_t kChannels = 18;
    constexpr uint64_t kFrames = 8 * kBlock;
    std::vector<double> samples(kChannels * kFrames, 0.0);
    for (uint64_t f = 0; f < kFrames; ++f) {
        samples[f * kChannels] = 0.25;
        samples[f * kChannels + 16] = 0.9;
        samples[f * kChannels + 17] = 0.9;
    }
    Setup(kChannels, samples, 2, kRate);
    StartPlaying();
    const Block block = Render();
    ASSERT_TRUE(block.result);
    for (uint64_t f = 0; f < kBlock; ++f) {
        ASSERT_EQ(block.channels[0][f], 0.25) << f;
        ASSERT_EQ(block.channels[1][f], 0.0) << f;
    }
}

// 10^4 blocks through starts, stops, loops, scrub toggles, speeds, backwards play, resampling and
// band-pass switching: the block side (state update, rendering, filter) neither allocates nor
// locks. The main thread's changes between blocks are not counted.
TEST_F(WKAudioCallbackRender, RenderingNeverAllocatesNorLocks) {
    Setup(2, MakeTone(2, 4 * 44100, kRate), 2, 48000.0);
    WKSoundBandPass filter;
    ASSERT_TRUE(filter.PrepareAudioResources(fDevice));
    uint64_t heapCalls = 0, lockCalls = 0;
    int audibleBlocks = 0;
    for (int b = 0; b < 10000; ++b) {
        SteerPlayerBeforeBlock(b, &fPlayer, &filter);
        WTSampleBuffer<double>* out = fMemory.RetainWorkingBuffer(1);
        ASSERT_NE(out, nullptr);
        bool played = false;
        {
            AllocationCounter counter;
            fCallback.UpdatePlayerRTState(&fPlayer, kBlock / fDevice.sampleRate, false);
            played = fCallback.GrabAudioBlockOfPlayer(out, fPlayer, &filter);
            heapCalls += counter.Count();
            lockCalls += counter.LockCount();
        }
        if (played && !out->IsAlmostZero(kWKSampleRangeAll, 0.0)) ++audibleBlocks;
        fMemory.ReleaseWorkingBuffer(out);
        ASSERT_TRUE(fMemory.AreAllWorkingBuffersAndMatrixesReleased());
    }
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(lockCalls, 0u);
    EXPECT_GT(audibleBlocks, 5000);
}

}  // namespace
