#include "sound/device/CAudioDocumentsMix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefs.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/sound/ProviderFixtures.h"
#include "tests/sound/device/SpareNullDevice.h"

namespace {

// The null device plays the documents' mix; Scores over a silent 10 s WAV (sounds load at once).
class CAudioDocumentsMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        WKSoundSettings::sShared.SetRealTime(false);
        std::filesystem::create_directories(fFolder);
        ASSERT_TRUE(WriteSparseWav16(fPath, 2, 441000, 44100));
        gWKPrefs->SetupDefaults();
        gWKPrefs->SetPortAudioOutDeviceType("Null");
        gWKPrefs->SetPortAudioOutDeviceName("Null Output");
        gWKPrefs->SetPortAudioOutChannelsBitmap(3);
        gWKPrefs->SetPortAudioSampleRate(44100.0);
        gWKPrefs->SetPortAudioBufferSize(256);
        fMgr.SetMix(&fMix);
        fMgr.InitializeWithCurrentPrefs();
        ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(2));
    }
    void TearDown() override {
        fMgr.Terminate();
        WKProviderMgr::sShared.RemoveAllProviders();
        std::filesystem::remove_all(fFolder);
    }

    // A registered Score that mixes its audio and plays the WAV.
    std::unique_ptr<WKDocument> NewPlayingScore() {
        auto score = std::make_unique<WKDocument>(kWKDocumentTypeScore, kWKDocumentFlagMixesAudio);
        score->Prefs().SetSoundFilePath(ZKFilePath(fPath.c_str()));
        score->AudioSource()->SynchronizeWithDoc(true);
        score->AudioSource()->Player().SetUserPlay(true);
        return score;
    }

    ProviderSettings fSettings;
    const std::string fFolder = (std::filesystem::temp_directory_path() /
                                 ("zono_documents_mix_" + std::to_string(getpid())))
                                    .string();
    const std::string fPath = fFolder + "/silence.wav";
    juce::ScopedJuceInitialiser_GUI fJuce;
    CAudioDocumentsMix fMix;
    CAudioDeviceMgr fMgr;
};

// The playing device goes away mid-sound: the mix is released and prepared again on the default
// device, and the Score's player goes on from where it was, still playing.
TEST_F(CAudioDocumentsMixTest, PlayersKeepPositionAndPlayStateWhenThePlayingDeviceVanishes) {
    ASSERT_TRUE(OpenSpareNullDevice(fMgr));
    std::unique_ptr<WKDocument> score = NewPlayingScore();
    WKAudioSource& source = *score->AudioSource();
    ASSERT_TRUE(source.IsPrepared());
    ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(8));
    const double before = source.Player().GetUserTime();
    EXPECT_GT(before, 0.0);

    fMgr.NullDeviceType()->RemoveDeviceName("Null Spare");
    PumpJuceMessages();
    ASSERT_EQ(CurrentDeviceName(fMgr), "Null Output");
    EXPECT_TRUE(source.IsPrepared());
    EXPECT_TRUE(source.Player().IsUserPlay());
    EXPECT_GE(source.Player().GetUserTime(), before);
    ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(8));
    EXPECT_GT(source.Player().GetUserTime(), before);
    EXPECT_TRUE(source.Player().IsUserPlay());
}

// A device that stops calling back without notice: Scores are still added and removed, and the
// device still terminates.
TEST_F(CAudioDocumentsMixTest, AStalledDeviceLetsScoresComeAndGoAndTerminate) {
    std::unique_ptr<WKDocument> first = NewPlayingScore();
    ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(2));
    fMgr.NullDeviceType()->SetStalled(true);
    std::unique_ptr<WKDocument> second = NewPlayingScore();
    EXPECT_TRUE(second->AudioSource()->IsPrepared());
    first.reset();
    EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
    fMgr.Terminate();
    EXPECT_FALSE(fMgr.IsInitialized());
    EXPECT_FALSE(second->AudioSource()->IsPrepared());
    second.reset();
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
}

// The same Scores and device, for the suite that also runs under ThreadSanitizer.
class CAudioDocumentsMixThreads : public CAudioDocumentsMixTest {};

// The null device plays the documents' mix on its own thread while the main thread adds and
// removes playing Scores, toggles their scrubbing and changes the device's block size.
TEST_F(CAudioDocumentsMixThreads, ScoresComeAndGoAndScrubWhileTheDevicePlays) {
    const unsigned int sizes[] = {64, 512, 128};
    std::vector<std::unique_ptr<WKDocument>> scores;
    for (int round = 0; round < 12; ++round) {
        scores.push_back(NewPlayingScore());
        scores.back()->AudioSource()->Player().SetUserScrubMode(round % 2 == 1);
        if (round % 3 == 2) scores.erase(scores.begin());
        if (round % 4 == 3) {
            gWKPrefs->SetPortAudioBufferSize(sizes[round % 3]);
            fMgr.UpdateAudioSetupFromCurrentPrefs();
            PumpJuceMessages();
        }
        ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(3)) << round;
        for (const auto& score : scores) EXPECT_TRUE(score->AudioSource()->IsPrepared()) << round;
    }
    EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), scores.size());
    // A Score that plays without scrubbing goes on through all of it.
    WKSoundPlayer& player = scores.front()->AudioSource()->Player();
    player.SetUserScrubMode(false);
    const double before = player.GetUserTime();
    ASSERT_TRUE(fMgr.NullDeviceType()->WaitForBlocks(8));
    EXPECT_GT(player.GetUserTime(), before);
    scores.clear();
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
}

}  // namespace
