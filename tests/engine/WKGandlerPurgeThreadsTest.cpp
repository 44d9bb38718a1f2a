// The purge command beside an open Score that plays a sound: the Score's sound stays loaded,
// whether its player's hold or the Score's own marks keep it, while the real-time mix pulls the
// Score's blocks on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/commands/WKGandlerParam.h"
#include "engine/prefs/WKDocPrefs.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/engine/ScriptedLibext.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint64_t kFrames = 4410;

class PlayingScorePurge : public CommandsTest {
protected:
    void TearDown() override {
        WKDocumentMgr::sShared.ReleaseRealTimeAudioResources();
        CommandsTest::TearDown();
    }

    // A 16-bit stereo WAV of kFrames frames at the name in the test's folder; its path.
    std::string Wav(const std::string& name) {
        const std::string path = folder / name;
        EXPECT_TRUE(WriteSparseWav16(path, 2, kFrames, kRate));
        return path;
    }
    // A new Score through the command, naming the sound, with its player attached to it and
    // playing; its player.
    WKSoundPlayer* NewPlayingScore(const std::string& soundPath) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKString("DocName", "Song");
        EXPECT_EQ(gandler().DoCmd_DocumentNewScore(param, false), 0);
        WKDocument* score = Active();
        if (score == nullptr || score->AudioSource() == nullptr) return nullptr;
        score->Prefs().SetSoundFilePath(ZKFilePath(soundPath.c_str()));
        score->SynchronizeAllAndNotifyGandlerListeners();
        WKSoundPlayer& player = score->AudioSource()->Player();
        player.SetUserPlay(true);
        return player.GetAttachedProvider() != nullptr ? &player : nullptr;
    }
    // Loads the sound through the provider manager, used by nothing.
    static void LoadUnused(const std::string& path) {
        ASSERT_NE(WKProviderMgr::sShared.RegisterProvider(ZKFilePath(path.c_str())), nullptr);
    }
    // Purges without asking; the paths of the sounds left, in registration order.
    std::vector<std::string> Purge() {
        WKGandlerParam param(nullptr);
        EXPECT_EQ(gandler().DoCmd_ApplicationPurgeUnusedSounds(param, false), 0);
        std::vector<std::string> paths;
        for (const WKProvider* provider : WKProviderMgr::sShared.GetProviders()) {
            paths.emplace_back(provider->GetFilePath().c_str());
        }
        return paths;
    }
};

// The Score's player holds its sound; with that hold lifted, the Score's marks alone keep the
// sound through the purge while the document is open, and once it is closed the sound goes.
TEST_F(PlayingScorePurge, OpenScoresMarksKeepItsSoundWithoutAHold) {
    const std::string song = Wav("song.wav");
    WKSoundPlayer* player = NewPlayingScore(song);
    ASSERT_NE(player, nullptr);
    LoadUnused(Wav("unused.wav"));
    WKProvider* sound = player->GetAttachedProvider();
    int lifted = 0;
    for (; sound->IsHeld(); ++lifted) sound->Unhold();
    const std::vector<std::string> left = Purge();
    for (int i = 0; i < lifted; ++i) sound->Hold();
    ASSERT_EQ(left, std::vector<std::string>{song});
    EXPECT_EQ(player->GetAttachedProvider(), sound);

    WKDocumentMgr::sShared.CloseAllDocuments();
    EXPECT_TRUE(Purge().empty());
}

using PlayingScorePurgeThreads = PlayingScorePurge;

// Purges, each releasing a sound loaded just before, while a thread pulls the mix that plays the
// Score: the Score's sound is never released and the mix keeps giving its blocks.
TEST_F(PlayingScorePurgeThreads, PlayingScoresSoundSurvivesPurgesWhileTheMixPullsIt) {
    WKAudioInfo info;
    ASSERT_TRUE(info.Setup(2, 64, kRate));
    WKDocumentMgr::sShared.PrepareRealTimeAudioResources(info);
    const std::string song = Wav("song.wav");
    WKSoundPlayer* player = NewPlayingScore(song);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->SetUserLoop(true));
    const std::string unused = Wav("unused.wav");

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> given{0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_acquire)) {
            WTSampleBuffer<double>* mix = nullptr;
            WKDocumentMgr::sShared.GetNextRealTimeAudioBlock(&mix, 0);
            if (mix != nullptr) given.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    std::vector<std::vector<std::string>> wrong;
    for (int round = 0; round < 20; ++round) {
        LoadUnused(unused);
        std::vector<std::string> left = Purge();
        if (left != std::vector<std::string>{song}) wrong.push_back(std::move(left));
        // Lets a few blocks through before the next purge.
        const uint64_t seen = given.load(std::memory_order_relaxed);
        while (given.load(std::memory_order_relaxed) < seen + 5) std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " purges left another list";
    EXPECT_TRUE(player->IsUserPlay());
}

}  // namespace
