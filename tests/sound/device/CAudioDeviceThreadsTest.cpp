#include <gtest/gtest.h>

#include "engine/prefs/WKPrefs.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "tests/sound/device/SineMix.h"

namespace {

// The null device plays the mix on its own thread while the main thread changes the setup from
// the preferences and as the selector does, and makes devices come and go.
TEST(CAudioDeviceMgrThreads, SetupChangesWhilePlaying) {
    juce::ScopedJuceInitialiser_GUI juce;
    gWKPrefs->SetupDefaults();
    gWKPrefs->SetPortAudioOutDeviceType("Null");
    gWKPrefs->SetPortAudioOutDeviceName("Null Output");
    gWKPrefs->SetPortAudioSampleRate(96000.0);
    gWKPrefs->SetPortAudioBufferSize(64);
    SineMix mix;
    CAudioDeviceMgr mgr;
    mgr.SetMix(&mix);
    mgr.InitializeWithCurrentPrefs();
    CAudioNullDeviceType* null = mgr.NullDeviceType();
    ASSERT_NE(null, nullptr);
    null->AddDeviceName("Null Spare");
    const unsigned int bitmaps[] = {3, 1, 5, 3};
    const unsigned int sizes[] = {64, 128, 32, 64};
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(null->WaitForBlocks(3)) << round;
        gWKPrefs->SetPortAudioOutChannelsBitmap(bitmaps[round % 4]);
        gWKPrefs->SetPortAudioBufferSize(sizes[round % 4]);
        gWKPrefs->SetPortAudioOutDeviceName(round % 2 == 0 ? "Null Spare" : "Null Output");
        mgr.UpdateAudioSetupFromCurrentPrefs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_TRUE(null->WaitForBlocks(3)) << round;
        if (round == 4) {
            // The playing spare device goes away: the default takes over.
            null->RemoveDeviceName("Null Spare");
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            null->AddDeviceName("Null Spare");
        }
        EXPECT_GT(mgr.GetCurrentAudioInfo().channelCount, 0u) << round;
    }
    mgr.Terminate();
    EXPECT_EQ(mix.prepares, mix.releases);
}

}  // namespace
