#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKDocPrefs.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/engine/DocumentsTestSupport.h"
#include "tests/sound/AllocationCounter.h"
#include "tests/sound/PlayerSettings.h"
#include "tests/sound/ProviderFixtures.h"

namespace {

constexpr uint32_t kRate = 44100;

WKDocumentMgr& Manager() {
    return WKDocumentMgr::sShared;
}

// A stereo 16-bit WAV of frames frames, both channels sample(frame) (in −1 … 1).
template <typename Sample>
void WriteStereoWav(const std::string& path, uint64_t frames, Sample sample) {
    ASSERT_TRUE(WriteSparseWav16(path, 2, frames, kRate));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(kCanonicalWavHeader));
    for (uint64_t f = 0; f < frames; ++f) {
        const auto value = static_cast<int16_t>(std::lround(sample(f) * 32768.0));
        const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8),
                               static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        file.write(bytes, sizeof bytes);
    }
    ASSERT_TRUE(file.good());
}

// A Score with the mix flag (registered unless told otherwise) that names the sound and has it
// bound: what a new document does once its preferences name a sound.
DocumentPtr NewPlayingScore(const std::string& soundPath, uint32_t extraFlags = 0) {
    DocumentPtr score = NewDocument(kWKDocumentTypeScore, kWKDocumentFlagMixesAudio | extraFlags);
    EXPECT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    score->Prefs().SetSoundFilePath(ZKFilePath(soundPath.c_str()));
    score->SynchronizeAllAndNotifyGandlerListeners();
    return score;
}

// Sounds load at once on the main thread, and every provider goes with the test.
class DocumentMix : public ::testing::Test {
protected:
    void SetUp() override {
        WKSoundSettings::sShared.SetRealTime(false);
        fFolder = FreshFolder("mix");
    }
    void TearDown() override {
        Manager().ReleaseRealTimeAudioResources();
        WKProviderMgr::sShared.RemoveAllProviders();
    }

    ProviderSettings fSettings;
    std::string fFolder;
};

// Two playing Scores over sines mix into the sample-wise sum of their own blocks, which two
// unregistered twins (same sounds, same steps, outside the mix) render beside them; a requested
// length other than the prepared one still gives the prepared block. Before play the mix is
// silence of the prepared size; released, it gives no block; StopAllPlayers stops both.
TEST_F(DocumentMix, TwoPlayingScoresMixIntoTheSumOfTheirOwnBlocks) {
    const double hz[2] = {440.0, 1250.0};
    std::string paths[2];
    for (int i = 0; i < 2; ++i) {
        paths[i] = fFolder + "sine" + std::to_string(i) + ".wav";
        WriteStereoWav(paths[i], kRate, [&](uint64_t f) {
            return 0.4 * std::sin(2.0 * std::numbers::pi * hz[i] * static_cast<double>(f) / kRate);
        });
    }
    DocumentPtr scores[2] = {NewPlayingScore(paths[0]), NewPlayingScore(paths[1])};
    DocumentPtr twins[2] = {NewPlayingScore(paths[0], kWKDocumentFlagNotRegistered),
                            NewPlayingScore(paths[1], kWKDocumentFlagNotRegistered)};
    WKAudioInfo info;
    ASSERT_TRUE(info.Setup(2, 256, kRate));
    Manager().PrepareRealTimeAudioResources(info);
    for (const DocumentPtr& twin : twins) {
        ASSERT_TRUE(twin->AudioSource()->PrepareAudioResources(info));
    }

    WTSampleBuffer<double>* mix = nullptr;
    Manager().GetNextRealTimeAudioBlock(&mix, 0);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->FrameCount(), 256u);
    EXPECT_EQ(mix->ChannelCount(), 2u);
    EXPECT_TRUE(mix->IsAlmostZero(kWKSampleRangeAll, 0.0));
    WTSampleBuffer<double>* unused = nullptr;
    for (const DocumentPtr& twin : twins) twin->AudioSource()->GetNextAudioBlock(&unused, 0);

    for (const DocumentPtr& score : scores) score->AudioSource()->Player().SetUserPlay(true);
    for (const DocumentPtr& twin : twins) twin->AudioSource()->Player().SetUserPlay(true);
    for (int b = 0; b < 12; ++b) {
        SCOPED_TRACE(b);
        Manager().GetNextRealTimeAudioBlock(&mix, b % 2 == 0 ? 0 : 100);
        WTSampleBuffer<double>* own[2] = {};
        for (int i = 0; i < 2; ++i) twins[i]->AudioSource()->GetNextAudioBlock(&own[i], 0);
        ASSERT_NE(mix, nullptr);
        ASSERT_NE(own[0], nullptr);
        ASSERT_NE(own[1], nullptr);
        ASSERT_EQ(mix->FrameCount(), 256u);
        EXPECT_FALSE(mix->IsAlmostZero(kWKSampleRangeAll, 1e-3));
        for (uint32_t c = 0; c < 2; ++c) {
            for (uint64_t f = 0; f < 256; ++f) {
                ASSERT_EQ(mix->SamplePtrConst(c, f)[0],
                          own[0]->SamplePtrConst(c, f)[0] + own[1]->SamplePtrConst(c, f)[0])
                    << c << " " << f;
            }
        }
    }

    Manager().StopAllPlayers();
    for (const DocumentPtr& score : scores) {
        EXPECT_FALSE(score->AudioSource()->Player().IsUserPlay());
    }
    Manager().ReleaseRealTimeAudioResources();
    Manager().GetNextRealTimeAudioBlock(&mix, 0);
    EXPECT_EQ(mix, nullptr);
    EXPECT_FALSE(scores[0]->AudioSource()->IsPrepared());
}

// One thread pulls 10^5 blocks while the main thread adds, removes, prepares and releases three
// playing Scores. Their sounds are constants of distinct binary weights (1/8, 1/4, 1/2) looped
// without fades, so a block is whole exactly when every sample equals one sum of a subset of them.
// Under ThreadSanitizer this proves the hand-overs; everywhere, that no block allocates or locks.
class DocumentMixThreads : public DocumentMix {};

TEST_F(DocumentMixThreads, PullsOnlyWholeSumsWhileScoresComeAndGo) {
    PlayerSettings fades;
    fades.Engine(&WKSoundSettings::Engine::bornFadeDuration, 0.0)
        .Engine(&WKSoundSettings::Engine::zoneFadeDuration, 0.0)
        .Engine(&WKSoundSettings::Engine::spanFadeDuration, 0.0);
    WKAudioInfo info;
    ASSERT_TRUE(info.Setup(2, 32, kRate));
    Manager().PrepareRealTimeAudioResources(info);
    // Unregistered, so that the test adds and removes them itself; each has played two blocks
    // before it first enters the mix, so that no start ramp shows.
    std::vector<DocumentPtr> scores;
    for (int i = 0; i < 3; ++i) {
        const std::string path = fFolder + "level" + std::to_string(i) + ".wav";
        const double level = 0.125 * (1 << i);
        WriteStereoWav(path, kRate, [level](uint64_t) { return level; });
        scores.push_back(NewPlayingScore(path, kWKDocumentFlagNotRegistered));
        WKAudioSource* source = scores.back()->AudioSource();
        WKSoundPlayer& player = source->Player();
        ASSERT_TRUE(player.SetUserLoop(true));
        ASSERT_TRUE(player.SetTimeSelection({0.25, 0.75}, true));
        player.SetUserTime(0.25);
        player.SetUserPlay(true);
        ASSERT_TRUE(source->PrepareAudioResources(info));
        WTSampleBuffer<double>* block = nullptr;
        for (int b = 0; b < 2; ++b) source->GetNextAudioBlock(&block, 0);
    }

    constexpr uint64_t kBlocks = 100000;
    std::atomic<uint64_t> pulled{0};
    std::atomic<uint64_t> given{0};
    uint64_t torn = 0, mixedSeveral = 0, heapCalls = 0, lockCalls = 0;
    std::thread audio([&] {
        AllocationCounter counter;
        for (uint64_t b = 0; b < kBlocks; ++b) {
            WTSampleBuffer<double>* mix = nullptr;
            Manager().GetNextRealTimeAudioBlock(&mix, 0);
            if (mix != nullptr) {
                given.fetch_add(1, std::memory_order_relaxed);
                const double first = mix->SamplePtrConst(0, 0)[0];
                const double eighths = first * 8.0;
                bool whole = mix->FrameCount() == 32 && eighths == std::floor(eighths) &&
                             eighths >= 0.0 && eighths <= 7.0;
                for (uint32_t c = 0; c < mix->ChannelCount() && whole; ++c) {
                    const double* p = mix->SamplePtrConst(c, 0);
                    for (uint64_t f = 0; f < mix->FrameCount(); ++f) whole = whole && p[f] == first;
                }
                if (!whole) ++torn;
                if (eighths == 3.0 || eighths >= 5.0) ++mixedSeveral;
            }
            pulled.store(b + 1, std::memory_order_release);
            // A device asks again only a period later: a closed gate is not polled in a spin.
            if (mix == nullptr) std::this_thread::yield();
        }
        heapCalls = counter.Count();
        lockCalls = counter.LockCount();
    });
    for (const DocumentPtr& score : scores) Manager().AddDocument(score.get());
    for (int step = 0; pulled.load(std::memory_order_acquire) < kBlocks; ++step) {
        // Each Score in turn, a phase apart: removed, added, released, prepared.
        WKDocument* score = scores[static_cast<size_t>(step % 3)].get();
        switch ((step / 3 + step % 3) % 4) {
            case 0:
                Manager().RemoveDocument(score);
                break;
            case 1:
                Manager().AddDocument(score);
                break;
            case 2:
                score->AudioSource()->ReleaseAudioResources();
                break;
            default:
                score->AudioSource()->PrepareAudioResources(info);
                break;
        }
        // Lets a few whole blocks through before the next change.
        const uint64_t seen = given.load(std::memory_order_relaxed);
        while (given.load(std::memory_order_relaxed) < seen + 20 &&
               pulled.load(std::memory_order_acquire) < kBlocks) {
            std::this_thread::yield();
        }
    }
    audio.join();
    for (const DocumentPtr& score : scores) Manager().RemoveDocument(score.get());
    EXPECT_EQ(torn, 0u);
    EXPECT_GT(mixedSeveral, 0u);
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(lockCalls, 0u);
}

}  // namespace
