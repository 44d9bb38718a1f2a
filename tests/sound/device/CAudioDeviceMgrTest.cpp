/*
 * Drives a device manager over the null device through start, setup changes, loss of the device
 * and termination, and compares the block format, the preferences, the log and the counters of
 * SineMix with what is expected. The fixture fills the preferences before a case runs, so a case
 * that needs other values sets them ahead of InitializeWithCurrentPrefs. Changes made on JUCE's
 * side arrive as broadcasts, so Pump has to run before their effects are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sound/device/CAudioDeviceMgrFixture.h"

namespace {

class CAudioDeviceMgrTest : public CAudioDeviceMgrFixture {};

TEST_F(CAudioDeviceMgrTest, PlaysTheMixOnThePreferredDevice) {
    fMgr.SetMix(&fMix);
    fMgr.InitializeWithCurrentPrefs();
    // The expected format follows from the fixture's preferences: bitmap 3 has bits 0 and 1 set,
    // which gives 2 channels.
    EXPECT_EQ(fMgr.GetCurrentAudioInfo(), [] {
        WKAudioInfo info;
        info.Setup(2, 256, 44100.0);
        return info;
    }());
    EXPECT_EQ(DeviceName(), "Null Output");
    CAudioNullDeviceType* null = fMgr.NullDeviceType();
    ASSERT_TRUE(null->WaitForBlocks(20));
    // One step after free-running ends leaves the device's thread waiting, so that the capture
    // and the mix's record hold still.
    null->SetFreeRunning(false);
    ASSERT_TRUE(null->Step(1));

    // The device plays silence until the player is attached, then the mix block by block.
    for (uint32_t c = 0; c < 2; ++c) {
        const std::vector<float> played = null->CapturedFrames(static_cast<int>(c));
        const std::vector<double>& mixed = fMix.Recorded(c);
        // Skips the silent lead block by block. The test looks at the second frame of a block
        // because the sine's very first sample is 0 and would pass for silence.
        size_t start = 0;
        while (start < played.size() && played[start + 1] == 0.0f) start += 256;
        ASSERT_LT(start, played.size());
        // The record stops at 32768 frames while the capture may be longer, and the capture's
        // silent lead has no counterpart in the record, so only the common length is compared.
        const size_t count = std::min(mixed.size(), played.size() - start);
        ASSERT_GE(count, 10u * 256u);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(played[start + i], static_cast<float>(mixed[i]))
                << "channel " << c << " frame " << i;
    }
    // Nothing beyond the two outputs.
    for (float sample : null->CapturedFrames(2)) ASSERT_EQ(sample, 0.0f);
}

TEST_F(CAudioDeviceMgrTest, WritesTheEffectiveSetupBack) {
    // The null device accepts 4 frames; the preferences keep at least 8. 50000 Hz is no rate of
    // the device: the preferences receive the rate that JUCE chose instead.
    SetPrefs("Null", "Null Output", 3, 50000.0, 4);
    fMgr.InitializeWithCurrentPrefs();
    EXPECT_EQ(fMgr.GetCurrentAudioInfo().frameCount, 4u);
    EXPECT_EQ(gWKPrefs->Values().PortAudio_BufferSize, 8u);
    EXPECT_NE(fMgr.GetCurrentAudioInfo().sampleRate, 50000.0);
    EXPECT_EQ(gWKPrefs->Values().PortAudio_SampleRate, fMgr.GetCurrentAudioInfo().sampleRate);
    EXPECT_EQ(gWKPrefs->Values().PortAudio_OutDeviceType, ZKString("Null"));
}

TEST_F(CAudioDeviceMgrTest, ChosenOutputsAreWrittenBackLoggedAndRefreshDocuments) {
    fMgr.SetMix(&fMix);
    fMgr.InitializeWithCurrentPrefs();
    Pump();
    // Read after the first Pump, so that broadcasts left from initialisation don't count towards
    // the one refresh expected below.
    const int refreshes = fMix.refreshes;
    // 5 is binary 101: outputs 1 and 3 are on and 2 is off, which the log shows as [1 . 3].
    ChooseOutputs(5);
    EXPECT_EQ(fMix.refreshes, refreshes + 1);
    EXPECT_EQ(gWKPrefs->Values().PortAudio_OutChannelsBitmap, 5u);
    EXPECT_NE(Log().find("# AUDIO: Reinit Device:\"Null Output\" Channels:[1 . 3] BufferSize:256 "
                         "SampleRate:44100.\n\n"),
              std::string::npos)
        << Log();
    // No output channel: the block format is cleared.
    ChooseOutputs(0);
    EXPECT_EQ(fMgr.GetCurrentAudioInfo(), kWKNullAudioInfo);
}

TEST_F(CAudioDeviceMgrTest, TerminateAndInitializeAreIdempotent) {
    fMgr.Terminate();
    EXPECT_FALSE(fMgr.IsInitialized());
    EXPECT_EQ(fMgr.GetCurrentAudioInfo(), kWKNullAudioInfo);
    EXPECT_EQ(fMgr.GetCurrentCpuUsage(), 0.0);
    fMgr.SetMix(&fMix);
    fMgr.InitializeWithCurrentPrefs();
    juce::AudioDeviceManager* devices = fMgr.DeviceManager();
    // A second start must keep the same JUCE manager and leave the mix prepared once, otherwise
    // the prepare and release counts would no longer pair up.
    fMgr.InitializeWithCurrentPrefs();
    EXPECT_EQ(fMgr.DeviceManager(), devices);
    EXPECT_EQ(fMix.prepares, 1);
    fMgr.Terminate();
    EXPECT_EQ(fMix.releases, 1);
    EXPECT_EQ(fMgr.DeviceManager(), nullptr);
}

TEST_F(CAudioDeviceMgrTest, AbsentPreferredDeviceFallsBackToTheDefault) {
    SetPrefs("Null", "Absent", 3, 44100.0, 256);
    fMgr.InitializeWithCurrentPrefs();
    EXPECT_EQ(DeviceName(), "Null Output");
    EXPECT_EQ(gWKPrefs->Values().PortAudio_OutDeviceName, ZKString("Null Output"));

    // A new setup naming an absent device keeps a device open.
    for (const char* name : {"Absent", ""}) {
        // Covers a name that matches no device as well as an empty one. The device is checked
        // before Pump, the preference after it, since the name is written back with the broadcast.
        gWKPrefs->SetPortAudioOutDeviceName(name);
        fMgr.UpdateAudioSetupFromCurrentPrefs();
        EXPECT_EQ(DeviceName(), "Null Output") << name;
        Pump();
        EXPECT_EQ(gWKPrefs->Values().PortAudio_OutDeviceName, ZKString("Null Output")) << name;
    }
}

TEST_F(CAudioDeviceMgrTest, VanishedDeviceIsReplacedByTheDefault) {
    fMgr.SetMix(&fMix);
    fMgr.InitializeWithCurrentPrefs();
    ASSERT_TRUE(OpenSpareNullDevice(fMgr));
    ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(2));
    // Counted once the spare device plays, so that the differences below come from its removal
    // alone.
    const int prepares = fMix.prepares;
    const int releases = fMix.releases;

    fMgr.NullDeviceType()->RemoveDeviceName("Null Spare");
    Pump();
    EXPECT_EQ(DeviceName(), "Null Output");
    EXPECT_EQ(fMix.releases, releases + 1);
    EXPECT_EQ(fMix.prepares, prepares + 1);
    EXPECT_EQ(gWKPrefs->Values().PortAudio_OutDeviceName, ZKString("Null Output"));
    EXPECT_NE(Log().find("Reinit Device:\"Null Output\""), std::string::npos) << Log();
    // Blocks must go on arriving: an open device with the right name could still be silent.
    EXPECT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(2));
}

TEST_F(CAudioDeviceMgrTest, StalledDeviceStillTerminates) {
    fMgr.SetMix(&fMix);
    fMgr.InitializeWithCurrentPrefs();
    ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(2));
    // From here on the device's thread makes no more callbacks, so Terminate would hang if it
    // waited for one.
    fMgr.NullDeviceType()->SetStalled(true);
    fMgr.Terminate();
    EXPECT_FALSE(fMgr.IsInitialized());
    EXPECT_EQ(fMix.releases, 1);
}

}  // namespace
