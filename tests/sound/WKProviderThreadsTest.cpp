#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ProviderFixtures.h"
#include "SoundFileFixtures.h"
#include "kernel/threads/ZKIdlingCenter.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioGate.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/WaitFor.h"

namespace {

constexpr double kRate = 44100.0;
constexpr uint64_t kFrames = 400000;

// The paths whose loads started, each with the number of starts, from the verbose log.
std::map<std::string, int> CountLoadStarts(const std::vector<std::string>& lines) {
    const std::string mark = "- WKProvider::LowLoadStart() ";
    std::map<std::string, int> starts;
    for (const std::string& line : lines) {
        if (line.rfind(mark, 0) != 0) continue;
        const size_t open = line.find("path:\"");
        starts[line.substr(open + 6, line.rfind('"') - open - 6)] += 1;
    }
    return starts;
}

// Another program cuts a mapped sound while a thread copies from it, as the audio thread plays it:
// the copies that meet the cut fail, none ends the program, and every copy that starts once the
// cut is known fails too.
TEST(ProviderLoadingThreads, CopiesBesideACutOfTheMappedFileFailInsteadOfEndingTheProgram) {
    TestFolder folder;
    ProviderSettings settings;
    settings.Mapping(true);
    const std::string path = folder / "cut.wav";
    ASSERT_TRUE(WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                             MakeTone(2, kFrames, kRate)));
    WKProvider provider(path);
    ASSERT_EQ(provider.GetKind(), WKProvider::kKindMapped);
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    std::atomic<bool> cut{false};
    std::atomic<int> copiedAfterTheCut{0};
    std::atomic<int> rounds{0};
    WTSampleBuffer<float> dst;
    ASSERT_TRUE(dst.Allocate(2, 4096, kRate, false));
    std::thread copier([&] {
        for (uint64_t start = 0;; start = (start + 48611) % (kFrames - 4096)) {
            const bool known = cut.load(std::memory_order_acquire);
            const bool copied =
                provider.CopySampleBuffer(dst, WKProvider::kAllChannels, WKProvider::kAllChannels,
                                          static_cast<int64_t>(start), true);
            ++rounds;
            if (known) {
                if (copied) ++copiedAfterTheCut;
                break;
            }
        }
    });
    // Some copies run before the cut.
    while (rounds.load() < 20) std::this_thread::yield();
    ASSERT_TRUE(CutFile(path, kCanonicalWavHeader + 4000));
    cut.store(true, std::memory_order_release);
    copier.join();
    EXPECT_EQ(copiedAfterTheCut.load(), 0);
}

// While the worker loads four sounds and the main thread pumps idle passes, registering,
// replacing and removing other providers, a third thread copies from a decoded sound still
// loading and a fourth loads a sound of its own synchronously.
TEST(ProviderLoadingThreads, LoadsRunBesideCopiesSyncLoadsAndListChanges) {
    WKProviderMgr& mgr = WKProviderMgr::sShared;
    mgr.RemoveAllProviders();
    TestFolder folder;
    ProviderSettings settings;
    settings.Mapping(false).BlockMB(1).Simultaneous(2);
    WKSoundSettings::sShared.SetVerboseLevel(2);
    auto write = [&folder](const std::string& name) {
        const std::string path = folder / name;
        EXPECT_TRUE(WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                                 MakeTone(2, kFrames, kRate)));
        return path;
    };
    std::vector<WKProvider*> loading;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        loading.push_back(mgr.RegisterProvider(ZKFilePath(write(name))));
    }
    WKProvider* synced = mgr.RegisterProvider(ZKFilePath(write("sync.wav")));
    WKProvider* replaced = mgr.RegisterProvider(ZKFilePath(write("old.wav")));
    WKProvider* removed = mgr.RegisterProvider(ZKFilePath(write("gone.wav")));
    const std::string later = write("later.wav");
    const std::string fresh = write("new.wav");
    std::vector<float> reference = ReadSndFileFloats(folder / "a.wav");
    ASSERT_EQ(reference.size(), kFrames * 2);

    LogCapture log(true);
    std::atomic<bool> copying{true};
    std::atomic<int> badSamples{0};
    std::atomic<int> copies{0};
    WKProvider* watched = loading[0];
    std::thread copier([&] {
        WTSampleBuffer<float> dst;
        ASSERT_TRUE(dst.Allocate(2, 4096, kRate, false));
        uint64_t start = 0;
        while (copying.load()) {
            start = (start + 48611) % kFrames;
            if (!watched->CopySampleBuffer(dst, WKProvider::kAllChannels, WKProvider::kAllChannels,
                                           static_cast<int64_t>(start), true)) {
                continue;
            }
            ++copies;
            for (uint32_t c = 0; c < 2; ++c) {
                for (uint64_t k = 0; k < dst.FrameCount() && start + k < kFrames; ++k) {
                    const float got = *dst.SamplePtrConst(c, k);
                    if (got != 0.0f && got != reference[(start + k) * 2 + c]) ++badSamples;
                }
            }
        }
    });
    std::thread syncLoader([synced] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(synced->LoadSoundSync(), 0);
    });

    mgr.LoadAllProvidersSoundFile(kWKLoadModeNow);
    WKProvider* added = nullptr;
    for (int pass = 0; pass < 100000 && mgr.IsLoading(); ++pass) {
        ZKIdlingCenter::sShared.DoGlobalIdling();
        if (pass == 3) added = mgr.RegisterProvider(ZKFilePath(later));
        if (pass == 5) {
            EXPECT_EQ(mgr.ReplaceSoundProvider(ZKFilePath(replaced->GetFilePath()),
                                               ZKFilePath(fresh), false),
                      0);
        }
        if (pass == 7) {
            EXPECT_TRUE(mgr.RemoveProvider(removed));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    syncLoader.join();
    copying = false;
    copier.join();

    EXPECT_FALSE(mgr.IsLoading());
    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_GT(copies.load(), 0);
    loading.push_back(synced);
    loading.push_back(replaced);
    loading.push_back(added);
    for (WKProvider* provider : loading) {
        EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone) << provider->GetName().c_str();
        EXPECT_EQ(provider->GetError(), WKProvider::kErrorNone);
    }
    const std::map<std::string, int> starts = CountLoadStarts(log.Take());
    for (WKProvider* provider : loading) {
        const auto it = starts.find(provider->GetFilePath().c_str());
        ASSERT_NE(it, starts.end()) << provider->GetFilePath().c_str();
        EXPECT_EQ(it->second, 1) << it->first;
    }
    for (const auto& [path, count] : starts) EXPECT_EQ(count, 1) << path;
    mgr.RemoveAllProviders();
}

// Another program exports a sound file again and again while Scores bind to it on the main
// thread, the worker loads it and other sounds, and an analysis thread reads it between its calls:
// each binding that finds the provider unused reads the new file, one that meets a call leaves it,
// and once the calls stop the provider holds the last file's samples.
TEST(ProviderLoadingThreads, ASoundFileChangedOnDiskIsReadAgainBesideCallsAndTheWorker) {
    WKProviderMgr& mgr = WKProviderMgr::sShared;
    mgr.RemoveAllProviders();
    TestFolder folder;
    ProviderSettings settings;
    settings.Mapping(false).BlockMB(1).Simultaneous(2);
    WKSoundSettings::sShared.SetRealTime(true);
    const std::string path = folder / "exported.wav";
    // Each export a frame count of its own, so that a provider shows which one it read.
    const auto exportSound = [&](uint64_t frames) {
        const std::string beside = path + ".part";
        return WriteSndFile(beside, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                            MakeTone(2, frames, kRate)) &&
               std::rename(beside.c_str(), path.c_str()) == 0;
    };
    ASSERT_TRUE(exportSound(100000));
    WKProvider* provider = mgr.RegisterProvider(ZKFilePath(path));
    const WKProviderID id = provider->GetID();
    for (const char* name : {"other1.wav", "other2.wav"}) {
        ASSERT_TRUE(WriteSndFile(folder / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                                 MakeTone(2, kFrames, kRate)));
        mgr.RegisterProvider(ZKFilePath(folder / name));
    }

    std::atomic<bool> reading{true};
    std::atomic<int> calls{0};
    std::thread analysis([&] {
        std::vector<float> frames(2 * 1024);
        while (reading.load()) {
            WKProvider* entered = mgr.EnterProviderByID(id);
            if (entered == nullptr) continue;
            uint32_t count = 1024;
            entered->CopyRawInterleavedSampleBuffer(frames.data(), &count, 50000);
            mgr.LeaveProvider(entered);
            ++calls;
        }
    });
    const auto loadAll = [&] {
        mgr.LoadAllProvidersSoundFile(kWKLoadModeNowAndIdle);
        return WaitFor([&] {
            ZKIdlingCenter::sShared.DoGlobalIdling();
            return !mgr.IsLoading();
        });
    };
    uint64_t last = 100000;
    for (int round = 1; round <= 12; ++round) {
        last = 100000 + 1000 * static_cast<uint64_t>(round);
        ASSERT_TRUE(exportSound(last));
        EXPECT_EQ(mgr.RegisterProviderAsOnDisk(ZKFilePath(path)), provider);
        ASSERT_TRUE(loadAll());
    }
    EXPECT_TRUE(WaitFor([&] { return calls.load() > 0; }));
    reading = false;
    analysis.join();

    EXPECT_EQ(mgr.RegisterProviderAsOnDisk(ZKFilePath(path)), provider);
    ASSERT_TRUE(loadAll());
    EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
    EXPECT_EQ(provider->GetError(), WKProvider::kErrorNone);
    EXPECT_EQ(provider->GetFileInfo().frameCount, last);
    EXPECT_EQ(provider->LoadingFrameCount(), last);
    EXPECT_EQ(mgr.GetMemory(), [&] {
        uint64_t total = 0;
        for (const WKProvider* each : mgr.GetProviders()) total += each->GetUsedMemory();
        return total;
    }());
    mgr.RemoveAllProviders();
}

// Another program cuts a mapped sound that the audio thread plays. The audio thread's copies only
// flag the failed read (an atomic: no lock, no allocation); the main thread sees the flag, looks
// at the file and reads the sound again, keeping the audio thread out through the gate while it
// describes it anew; the audio thread then copies the sound as the file now holds it.
TEST(ProviderLoadingThreads, AReadFailedOnTheAudioThreadIsFollowedOnTheMainThread) {
    TestFolder folder;
    ProviderSettings settings;
    settings.Mapping(true);
    WKSoundSettings::sShared.SetRealTime(false);
    WKProviderMgr& mgr = WKProviderMgr::sShared;
    mgr.RemoveAllProviders();
    const std::string path = folder / "played.wav";
    ASSERT_TRUE(WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                             MakeTone(2, kFrames, kRate)));
    WKProvider* provider = mgr.RegisterProvider(ZKFilePath(path));
    ASSERT_EQ(provider->LoadSoundSync(), 0);
    provider->Hold();
    // Frames the sound keeps after the cut: the audio thread's copies there succeed again once
    // the sound is read again.
    constexpr uint64_t kKept = 1000;
    std::atomic<bool> stop{false};
    std::atomic<bool> readAgain{false};
    std::atomic<int> rounds{0};
    std::atomic<int> copiedAfterReading{0};
    WTSampleBuffer<float> dst;
    ASSERT_TRUE(dst.Allocate(2, 512, kRate, false));
    std::thread audio([&] {
        for (uint64_t start = 0; !stop.load(std::memory_order_acquire);
             start = (start + 48611) % (kFrames - 4096)) {
            WKAudioGateBlock block;
            if (!block.IsEntered()) continue;
            const bool after = readAgain.load(std::memory_order_acquire);
            // Every other copy within what the cut keeps, the others anywhere.
            const int64_t at = rounds.load() % 2 == 0 ? 0 : static_cast<int64_t>(start);
            const bool copied = provider->CopySampleBuffer(dst, WKProvider::kAllChannels,
                                                           WKProvider::kAllChannels, at, true);
            if (after && copied && at == 0) ++copiedAfterReading;
            ++rounds;
        }
    });
    while (rounds.load() < 20) std::this_thread::yield();
    ASSERT_TRUE(CutFile(path, kCanonicalWavHeader + kKept * 4));
    EXPECT_TRUE(WaitFor([&] { return provider->HasFailedRead(); }));
    EXPECT_EQ(mgr.FollowFileOnDisk(provider), WKProviderMgr::kFollowReread);
    readAgain.store(true, std::memory_order_release);
    EXPECT_FALSE(provider->HasFailedRead());
    EXPECT_EQ(provider->GetFileInfo().frameCount, kKept);
    EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
    EXPECT_TRUE(WaitFor([&] { return copiedAfterReading.load() > 10; }));
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_FALSE(provider->HasFailedRead());
    provider->Unhold();
    mgr.RemoveAllProviders();
}

}  // namespace
