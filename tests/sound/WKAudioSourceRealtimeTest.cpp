#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sndfile.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioGate.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/AllocationCounter.h"
#include "tests/sound/PlayerScript.h"
#include "tests/sound/ProviderFixtures.h"
#include "tests/sound/SoundFileFixtures.h"
#include "tests/sound/TestAudioOwner.h"

namespace {

constexpr double kFileRate = 44100.0;
constexpr int kScriptBlocks = 10000;

// A source playing a 3 s stereo tone written at 44.1 kHz on a 48 kHz stereo device (so every
// block resamples), loaded at once; the owner is not registered, so nothing is logged.
class WKAudioSourceRun : public ::testing::Test {
protected:
    void SetUp() override {
        WKSoundSettings::sShared.SetRealTime(false);
        WKProviderMgr::sShared.RemoveAllProviders();
        fPaths[0] = fFolder / "tone.wav";
        fPaths[1] = fFolder / "other.wav";
        for (const std::string& path : fPaths) {
            ASSERT_TRUE(WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kFileRate,
                                     MakeTone(2, 3 * 44100, kFileRate)));
        }
        fOwner.SetSoundPath(fPaths[0]);
        fSource.SynchronizeWithDoc(false);
        ASSERT_NE(fSource.Player().GetAttachedProvider(), nullptr);
        ASSERT_TRUE(fDevice.Setup(2, 256, 48000.0));
        ASSERT_TRUE(fSource.PrepareAudioResources(fDevice));
    }
    void TearDown() override {
        fSource.ReleaseAudioResources();
        fSource.Player().SetAttachedProvider(nullptr);
        WKProviderMgr::sShared.RemoveAllProviders();
    }

    // Renders one block: whether there was one and it was not silent.
    bool Render() {
        WTSampleBuffer<double>* block = nullptr;
        fSource.GetNextAudioBlock(&block, 0);
        return block != nullptr && !block->IsAlmostZero(kWKSampleRangeAll, 0.0);
    }

    ProviderSettings fSettings;
    TestFolder fFolder;
    std::string fPaths[2];
    TestAudioOwner fOwner{11, kWKAudioOwnerMixesAudio | kWKAudioOwnerNotRegistered};
    WKAudioSource fSource{fOwner};
    WKAudioInfo fDevice;
};

// 10^4 blocks through starts, stops, loops, scrub toggles, speeds, backward play, resampling and
// band-pass switching: no block allocates or locks.
TEST_F(WKAudioSourceRun, BlocksNeitherAllocateNorLock) {
    uint64_t heapCalls = 0, lockCalls = 0;
    int audible = 0;
    for (int b = 0; b < kScriptBlocks; ++b) {
        SteerPlayerBeforeBlock(b, &fSource.Player(), &fSource.BandPass());
        AllocationCounter counter;
        WTSampleBuffer<double>* block = nullptr;
        fSource.GetNextAudioBlock(&block, 0);
        heapCalls += counter.Count();
        lockCalls += counter.LockCount();
        ASSERT_NE(block, nullptr);
        if (!block->IsAlmostZero(kWKSampleRangeAll, 0.0)) ++audible;
    }
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(lockCalls, 0u);
    EXPECT_GT(audible, kScriptBlocks / 2);
}

#if defined(__x86_64__)

using CodeRanges = std::vector<std::pair<uint64_t, uint64_t>>;

// The code of the sanitizer runtimes mapped in this process (none in a plain build): their own
// system calls (shadow and fake-stack mappings, the probe of UBSan's type check) are no block's.
CodeRanges SanitizerCodeRanges() {
    CodeRanges ranges;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(" r-xp ") == std::string::npos) continue;
        if (line.find("/libasan.so") == std::string::npos &&
            line.find("/libubsan.so") == std::string::npos) {
            continue;
        }
        const size_t dash = line.find('-');
        const uint64_t begin = std::stoull(line.substr(0, dash), nullptr, 16);
        const uint64_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
        // Split at 4 GiB boundaries: the filter compares the two halves of the address.
        for (uint64_t from = begin; from < end;) {
            const uint64_t to = std::min(end, ((from >> 32) + 1) << 32);
            ranges.emplace_back(from, to);
            from = to;
        }
    }
    return ranges;
}

// Installs on the calling thread a filter that kills the process at any system call but
// clock_gettime and those the sanitizer runtimes make themselves (their code's, and pipe2, the one
// call of UBSan's memory probe that goes through the C library), or (strict false) one that allows
// everything. 0, or the errno of the refusal.
int InstallSystemCallFilter(bool strict, const CodeRanges& allowed) {
    constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
    constexpr uint32_t kKill = SECCOMP_RET_KILL_PROCESS;
    const uint32_t ipLow = offsetof(seccomp_data, instruction_pointer);
    const uint32_t ipHigh = ipLow + 4;
    std::vector<sock_filter> program;
    if (strict) {
        program = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, kKill),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clock_gettime, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, kAllow),
        };
        if (!allowed.empty()) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pipe2, 0, 1));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, kAllow));
        }
        for (const auto& [begin, end] : allowed) {
            const auto high = static_cast<uint32_t>(begin >> 32);
            const auto low = static_cast<uint32_t>(begin);
            const auto lowEnd = static_cast<uint32_t>(end);
            program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ipHigh));
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 0, 4));
            program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ipLow));
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, low, 0, 2));
            // An end at the boundary wraps to 0: the range then runs to the boundary.
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, lowEnd,
                                       static_cast<uint8_t>(lowEnd == 0 ? 0 : 1), 0));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, kAllow));
        }
        program.push_back(BPF_STMT(BPF_RET | BPF_K, kKill));
    } else {
        program = {BPF_STMT(BPF_RET | BPF_K, kAllow)};
    }
    sock_fprog filter{};
    filter.len = static_cast<unsigned short>(program.size());
    filter.filter = program.data();
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0) return errno;
    return 0;
}

// The child of the death test below: steers the player in lockstep with a thread that renders a
// warm-up round, installs the filter on itself, renders the script, then spins.
[[noreturn]] void RunScriptUnderFilter(WKAudioSource* source) {
    const auto render = [source] {
        WTSampleBuffer<double>* block = nullptr;
        source->GetNextAudioBlock(&block, 0);
    };
    constexpr int kWarmUp = 500;
    const CodeRanges sanitizers = SanitizerCodeRanges();
    std::atomic<int> installed{0};
    std::atomic<int> go{-1};
    std::atomic<int> done{-1};
    std::thread audio([&] {
        for (int b = 0; b < kWarmUp + kScriptBlocks; ++b) {
            while (go.load(std::memory_order_acquire) < b) {
            }
            if (b == kWarmUp) {
                const int error = InstallSystemCallFilter(true, sanitizers);
                installed.store(error == 0 ? 1 : -error, std::memory_order_release);
                if (error != 0) return;
            }
            render();
            done.store(b, std::memory_order_release);
        }
        for (;;) {
        }
    });
    for (int b = 0; b < kWarmUp + kScriptBlocks; ++b) {
        SteerPlayerBeforeBlock(b, &source->Player(), &source->BandPass());
        go.store(b, std::memory_order_release);
        while (done.load(std::memory_order_acquire) < b) {
            if (installed.load(std::memory_order_acquire) < 0) {
                std::fprintf(stderr, "filter refused in the child: errno %d\n", -installed.load());
                _exit(3);
            }
            std::this_thread::yield();
        }
    }
    _exit(0);
}

// The same 10^4 blocks on a thread that, after a warm-up round of the script, runs under a filter
// that kills the process at any system call but clock_gettime (and the sanitizers' own); the main
// thread steers the player between blocks in lockstep and ends the child with _exit(0) while the
// audio thread spins. A system call in a block kills the child (SIGSYS), which fails. Skipped,
// with the errno, where the machine refuses filters (tried first on a throwaway thread, whose
// filter dies with it).
TEST_F(WKAudioSourceRun, BlocksMakeNoSystemCallUnderAFilterThatKillsOnAny) {
    int refused = 0;
    std::thread probe([&refused] { refused = InstallSystemCallFilter(false, {}); });
    probe.join();
    if (refused != 0) {
        GTEST_SKIP() << "the machine refuses system-call filters: errno " << refused << " ("
                     << std::strerror(refused) << ")";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunScriptUnderFilter(&fSource), ::testing::ExitedWithCode(0), "");
}

#endif

// A test audio thread renders without pause while the main thread re-binds the sound, replaces
// and removes providers, steers the player (scrubbing, loop, speed, time, band) and prepares and
// releases: under ThreadSanitizer this proves the hand-overs; everywhere, that no block allocates
// or locks and every block is whole (given, or none while the gate is closed).
class WKAudioSourceThreads : public WKAudioSourceRun {};

TEST_F(WKAudioSourceThreads, RendersWhileTheMainThreadChangesEverything) {
    WKProviderMgr& providers = WKProviderMgr::sShared;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::atomic<bool> whole{true};
    uint64_t heapCalls = 0, lockCalls = 0, given = 0;
    std::thread audio([&] {
        AllocationCounter counter;
        while (!stop.load(std::memory_order_acquire)) {
            // As the document manager's mix: the block is read inside the caller's own entry.
            {
                WKAudioGateBlock mix;
                WTSampleBuffer<double>* block = nullptr;
                if (mix.IsEntered()) fSource.GetNextAudioBlock(&block, 0);
                if (block != nullptr) {
                    ++given;
                    if (block->ChannelCount() != 2 || block->FrameCount() != 256) whole = false;
                }
            }
            blocks.fetch_add(1, std::memory_order_release);
        }
        heapCalls = counter.Count();
        lockCalls = counter.LockCount();
    });
    for (int step = 0; step < 96; ++step) {
        SteerPlayerBeforeBlock(step * 10, &fSource.Player(), &fSource.BandPass());
        switch (step % 8) {
            case 1:
                fOwner.SetSoundPath(fPaths[(step / 8) % 2]);
                fSource.SynchronizeWithDoc(step % 2 == 0);
                break;
            case 3:
                if (const WKProvider* attached = fSource.Player().GetAttachedProvider()) {
                    const std::string next =
                        attached->GetFilePath() == ZKFilePath(fPaths[0].c_str()) ? fPaths[1]
                                                                                 : fPaths[0];
                    providers.ReplaceSoundProvider(attached->GetFilePath(),
                                                   ZKFilePath(next.c_str()), false);
                    providers.LoadAllProvidersSoundFileSync();
                }
                break;
            case 5: {
                WKProvider* spare =
                    providers.RegisterProvider(ZKFilePath((fFolder / "missing.wav").c_str()));
                EXPECT_TRUE(providers.RemoveProvider(spare));
                EXPECT_FALSE(providers.RemoveProvider(fSource.Player().GetAttachedProvider()));
                providers.RemoveUnusedProviders();
                break;
            }
            case 7:
                fSource.ReleaseAudioResources();
                EXPECT_TRUE(fSource.PrepareAudioResources(fDevice));
                break;
            default:
                break;
        }
        const uint64_t seen = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < seen + 2) std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(whole.load());
    EXPECT_GT(given, 0u);
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(lockCalls, 0u);
}

}  // namespace
