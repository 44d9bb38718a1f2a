#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/start/WKSoundAccess.h"
#include "kernel/threads/ZKIdlingCenter.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/SRSoundProvider.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/ProviderFixtures.h"
#include "tests/sound/SoundFileFixtures.h"

namespace {

constexpr double kRate = 44100.0;
constexpr uint64_t kFrames = 300000;
constexpr uint32_t kBlock = 4096;

// Reads the whole sound block by block as the blocks become ready, counting the samples that
// differ from the reference; false when a read or a wait failed.
bool ReadAllAsReady(const SRSoundProvider& sound, const std::vector<float>& reference,
                    std::atomic<int>* bad) {
    std::vector<float> block(2 * kBlock);
    for (uint64_t first = 0; first < kFrames; first += kBlock) {
        if (sound.WaitBeforeReadFramesIfNecessary(kBlock, first) != 0) return false;
        uint32_t count = kBlock;
        if (sound.ReadFramesAsFloat32(block.data(), &count, first) != 0) return false;
        for (uint64_t i = 0; i < uint64_t{count} * 2; ++i) {
            if (block[i] != reference[first * 2 + i]) ++*bad;
        }
    }
    return true;
}

// Two analysis threads register, load, wait for and read their sounds through the entries, and
// one of them polls a provider that the main thread releases meanwhile; the main thread
// registers, loads, replaces and removes providers and runs the idle passes that drive the
// manager's worker.
TEST(SoundAccessThreads, EntriesRunBesideTheMainThreadsListChanges) {
    ZKHostTables::Install();
    WKInstallSoundAccess(ZKHostTables::KernelTable());
    WKProviderMgr& mgr = WKProviderMgr::sShared;
    mgr.RemoveAllProviders();
    TestFolder folder;
    ProviderSettings settings;
    settings.Mapping(false).BlockMB(1).Simultaneous(2);
    WKSoundSettings::sShared.SetRealTime(true);
    auto write = [&folder](const std::string& name) {
        const std::string path = folder / name;
        EXPECT_TRUE(WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                                 MakeTone(2, kFrames, kRate)));
        return path;
    };
    const std::string synced = write("synced.wav");
    const std::string waited = write("waited.wav");
    const std::string victim = write("victim.wav");
    const std::string other = write("other.wav");
    const std::string later = write("later.wav");
    const std::string fresh = write("fresh.wav");
    const std::vector<float> reference = ReadSndFileFloats(synced);
    ASSERT_EQ(reference.size(), kFrames * 2);

    const ZKKernelHostTable& table = ZKHostTables::KernelTable();
    WKProvider* victimProvider = mgr.RegisterProvider(ZKFilePath(victim));
    const unsigned int victimID = victimProvider->GetID();
    mgr.RegisterProvider(ZKFilePath(other));

    std::atomic<int> bad{0};
    std::atomic<int> running{2};
    std::atomic<int> victimAnswers{0};
    std::atomic<bool> victimGone{false};
    // Each side waits for the other's step until then, however slowly the threads are scheduled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::thread syncer([&] {
        SRSoundProvider sound{ZKFilePath(synced)};
        EXPECT_EQ(sound.LoadSoundSync(), 0);
        EXPECT_EQ(sound.GetSoundFileChecksumUUID().Length(), 16u);
        EXPECT_TRUE(ReadAllAsReady(sound, reference, &bad));
        --running;
    });
    std::thread waiter([&] {
        SRSoundProvider sound{ZKFilePath(waited)};
        EXPECT_TRUE(ReadAllAsReady(sound, reference, &bad));
        // Polls the victim until it answers as none; every answer before is whole.
        std::vector<double> block(2 * 64);
        while (!victimGone && std::chrono::steady_clock::now() < deadline) {
            unsigned int state = 0;
            unsigned long long frames = 0;
            double progress = 0.0;
            const int status = table.getState(victimID, &state, &frames, &progress);
            unsigned int count = 64;
            const int copied = table.copySampleBufferFloat64(victimID, block.data(), &count, 1000);
            if (status == kSRErrNoProvider && copied == 0) victimGone = true;
            if (status == 0 && state == 3 && copied != 0) {
                for (size_t k = 0; k < block.size(); ++k) {
                    if (block[k] != static_cast<double>(reference[2000 + k])) ++bad;
                }
                ++victimAnswers;
            }
        }
        --running;
    });

    bool replaced = false;
    bool removed = false;
    // The victim goes once the poller has had whole answers from it, so that it goes while
    // polled; the passes go on until it went and both threads are done.
    for (int pass = 0; (running > 0 || mgr.IsLoading() || !removed) &&
                       std::chrono::steady_clock::now() < deadline;
         ++pass) {
        mgr.LoadAllProvidersSoundFile(kWKLoadModeNow);
        ZKIdlingCenter::sShared.DoGlobalIdling();
        if (pass == 3) mgr.RegisterProvider(ZKFilePath(later));
        if (pass == 5) {
            replaced = mgr.ReplaceSoundProvider(ZKFilePath(other), ZKFilePath(fresh), false) == 0;
        }
        if (pass > 5 && !removed && victimAnswers > 0) {
            removed = mgr.RemoveProvider(mgr.GetProviderByID(victimID));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    syncer.join();
    waiter.join();

    EXPECT_EQ(running.load(), 0);
    EXPECT_FALSE(mgr.IsLoading());
    EXPECT_EQ(bad.load(), 0);
    EXPECT_TRUE(replaced);
    EXPECT_GT(victimAnswers.load(), 0) << "the victim was never polled whole before it went";
    EXPECT_TRUE(removed);
    EXPECT_TRUE(victimGone.load());
    const WKProvider* now = mgr.GetProviderByPath(ZKFilePath(fresh), false);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetLoadState(), WKProvider::kLoadDone);
    for (const std::string& path : {synced, waited, later}) {
        const WKProvider* provider = mgr.GetProviderByPath(ZKFilePath(path), false);
        ASSERT_NE(provider, nullptr) << path;
        EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone) << path;
        EXPECT_FALSE(provider->IsHeld()) << path;
    }
    mgr.RemoveAllProviders();
}

}  // namespace
