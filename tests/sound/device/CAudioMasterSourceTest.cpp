/*
 * Calls CAudioMasterSource directly, without a device, the way JUCE's player would: prepareToPlay,
 * then getNextAudioBlock with varying sizes, then releaseResources. SineMix renders fixed blocks
 * and records them, so the source has to cut and join those blocks to fill a request, and the
 * record tells what the output must be.
 */
#include <gtest/gtest.h>

#include "sound/device/CAudioMasterSource.h"
#include "tests/sound/AllocationCounter.h"
#include "tests/sound/device/SineMix.h"

namespace {

WKAudioInfo DeviceInfo(uint32_t channels) {
    WKAudioInfo info;
    info.Setup(channels, 256, 44100.0);
    return info;
}

// The channel count comes from the callback's format, while block size and rate come from the
// arguments: 512 and 48000 replace the 256 and 44100 of DeviceInfo.
TEST(CAudioMasterSource, PrepareHandsTheDeviceFormatToTheMix) {
    SineMix mix;
    CAudioMasterSource source(&mix, [] { return DeviceInfo(2); });
    source.prepareToPlay(512, 48000.0);
    EXPECT_EQ(mix.Info().channelCount, 2u);
    EXPECT_EQ(mix.Info().frameCount, 512u);
    EXPECT_EQ(mix.Info().sampleRate, 48000.0);
    source.releaseResources();
    EXPECT_EQ(mix.releases, 1);
}

// JUCE may ask for any number of frames: every request is filled exactly, with the mix's blocks
// in order and nothing dropped or repeated, and JUCE channels beyond the mix's are silent.
TEST(CAudioMasterSource, ServesExactlyTheRequestedFramesInMixOrder) {
    SineMix mix(8192);
    CAudioMasterSource source(&mix, [] { return DeviceInfo(2); });
    source.prepareToPlay(256, 44100.0);

    // Below, equal to and above the 256-frame block, and mostly no multiple of it, so that
    // remainders carry over between calls. The sum is 5153 frames, which takes at least 21 blocks
    // and fits the record of 8192.
    const int requests[] = {1, 100, 256, 700, 4096};
    std::vector<std::vector<float>> played(3);
    for (int request : requests) {
        // Ten spare frames, five on either side of the requested range, hold 7.0 and must still
        // hold it afterwards; a write outside the range would show there.
        juce::AudioBuffer<float> out(3, request + 10);
        for (int c = 0; c < 3; ++c)
            juce::FloatVectorOperations::fill(out.getWritePointer(c), 7.0f, request + 10);
        source.getNextAudioBlock(juce::AudioSourceChannelInfo(&out, 5, request));
        for (int c = 0; c < 3; ++c) {
            for (int f = 0; f < 5; ++f) ASSERT_EQ(out.getSample(c, f), 7.0f);
            for (int f = 5 + request; f < request + 10; ++f) ASSERT_EQ(out.getSample(c, f), 7.0f);
            for (int f = 5; f < 5 + request; ++f) played[c].push_back(out.getSample(c, f));
        }
    }
    const size_t total = 1 + 100 + 256 + 700 + 4096;
    for (uint32_t c = 0; c < 2; ++c) {
        ASSERT_GE(mix.Recorded(c).size(), total);
        for (size_t i = 0; i < total; ++i)
            ASSERT_EQ(played[c][i], static_cast<float>(mix.Recorded(c)[i]))
                << "channel " << c << " frame " << i;
    }
    for (size_t i = 0; i < total; ++i) ASSERT_EQ(played[2][i], 0.0f) << "frame " << i;
}

// The buffer starts at 3.0, so zeros can only come from the source clearing it, not from a request
// left untouched.
TEST(CAudioMasterSource, WithoutPreparedMixTheRequestIsSilent) {
    SineMix mix;
    CAudioMasterSource source(&mix, [] { return DeviceInfo(2); });
    juce::AudioBuffer<float> out(2, 64);
    juce::FloatVectorOperations::fill(out.getWritePointer(0), 3.0f, 64);
    juce::FloatVectorOperations::fill(out.getWritePointer(1), 3.0f, 64);
    source.getNextAudioBlock(juce::AudioSourceChannelInfo(&out, 0, 64));
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < 64; ++f) ASSERT_EQ(out.getSample(c, f), 0.0f);
}

TEST(CAudioMasterSource, BlockCallsAllocateNothing) {
    // With no record size given SineMix stores no samples, so its own vectors can't add to the
    // heap count.
    SineMix mix;
    CAudioMasterSource source(&mix, [] { return DeviceInfo(2); });
    source.prepareToPlay(256, 44100.0);
    juce::AudioBuffer<float> out(2, 4096);
    const int sizes[] = {256, 1, 700, 4096, 100};
    uint64_t heapCalls = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 10000; ++i)
            source.getNextAudioBlock(juce::AudioSourceChannelInfo(&out, 0, sizes[i % 5]));
        heapCalls = counter.Count();
    }
    EXPECT_EQ(heapCalls, 0u);
    // Shows that the loop really rendered: 2000 rounds of 5153 frames need about 40000 blocks of
    // 256.
    EXPECT_GT(mix.blocks.load(), 10000u);
}

}  // namespace
