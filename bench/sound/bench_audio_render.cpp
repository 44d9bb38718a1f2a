// Audio sources rendering stereo blocks of a 44.1 kHz sound, beside memcpy of the same frames.
// Each iteration is one block; "period_pct" is its cost as a percentage of the time the block
// lasts (5.8 ms for 256 frames at 44.1 kHz). Cases: an exact copy, resampling to 48 kHz at the
// three qualities, the band-pass filter on, ten sources mixed as the document manager mixes its
// Scores, and the worst loop (0.5 ms at speed 16 over 4096-frame blocks).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/settings/WKSoundSettings.h"
#include "sound/signal/WKSigTables.h"
#include "tests/sound/TestAudioOwner.h"

namespace {

constexpr uint32_t kChannels = 2;
constexpr double kFileRate = 44100;
constexpr uint64_t kFileFrames = 4 * 44100;

// A temporary folder of the program, removed at exit.
struct BenchFolder {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zono_bench_audio_" + std::to_string(getpid()));
    BenchFolder() { std::filesystem::create_directories(path); }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A 4 s stereo sine WAV (32-bit float) in the temporary folder, written once.
const std::string& SoundPath() {
    static const BenchFolder folder;
    static const std::string path = [] {
        const std::string file = (folder.path / "sine.wav").string();
        SF_INFO info{};
        info.samplerate = static_cast<int>(kFileRate);
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
        std::vector<float> samples(kFileFrames * kChannels);
        for (uint64_t f = 0; f < kFileFrames; ++f) {
            for (uint32_t c = 0; c < kChannels; ++c) {
                samples[f * kChannels + c] = static_cast<float>(
                    0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * (c + 1) * f / kFileRate));
            }
        }
        sf_writef_float(sound, samples.data(), static_cast<sf_count_t>(kFileFrames));
        sf_close(sound);
        return file;
    }();
    return path;
}

// One playing source over the sine, looping over [0.5, 3.5] s unless the case sets its own loop.
struct Rig {
    TestAudioOwner owner;
    WKAudioSource source;

    explicit Rig(uint32_t id)
        : owner(id, kWKAudioOwnerMixesAudio | kWKAudioOwnerNotRegistered, SoundPath()),
          source(owner) {}
};

std::unique_ptr<Rig> MakeRig(uint32_t id, const WKAudioInfo& device) {
    WKSig::InitTables();
    WKSoundSettings::sShared.SetRealTime(false);
    auto rig = std::make_unique<Rig>(id);
    rig->source.SynchronizeWithDoc(false);
    if (!rig->source.PrepareAudioResources(device)) return nullptr;
    WKSoundPlayer& player = rig->source.Player();
    player.SetUserLoop(true);
    player.SetTimeSelection({0.5, 3.5}, true);
    player.SetUserTime(0.5);
    player.SetUserPlay(true);
    return rig;
}

// The loop's wall time as a percentage of the periods of the blocks it ran.
void SetPeriodShare(benchmark::State& state, std::chrono::steady_clock::time_point start,
                    const WKAudioInfo& device) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["period_pct"] =
        100.0 * seconds /
        (double(state.iterations()) * double(device.frameCount) / device.sampleRate);
}

// Renders blocks of every rig, the first copied and the others added into a mix buffer as the
// document manager does.
void RenderBlocks(benchmark::State& state, std::vector<std::unique_ptr<Rig>>& rigs,
                  const WKAudioInfo& device, bool sounds = true) {
    WTSampleBuffer<double> mix;
    mix.AllocateClean(device.channelCount, device.frameCount, device.sampleRate);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bool first = true;
        for (const std::unique_ptr<Rig>& rig : rigs) {
            WTSampleBuffer<double>* block = nullptr;
            rig->source.GetNextAudioBlock(&block, 0);
            if (block == nullptr) continue;
            if (first) {
                mix.Copy(*block, kWKSampleRangeAll);
            } else {
                mix.CopyAdd(*block, kWKSampleRangeAll);
            }
            first = false;
        }
        benchmark::DoNotOptimize(mix.SamplePtrConst(0, 0));
    }
    SetPeriodShare(state, start, device);
    // A case that went silent would time nothing worth knowing.
    if (sounds && mix.IsAlmostZero(kWKSampleRangeAll, 1e-6)) {
        state.SkipWithError("the last block is silent");
    }
    rigs.clear();
    WKProviderMgr::sShared.RemoveAllProviders();
}

void RunCase(benchmark::State& state, uint32_t sources, double deviceRate, uint64_t frames,
             uint32_t quality, bool bandPass) {
    WKSoundSettings::Engine engine = WKSoundSettings::sShared.GetEngine();
    engine.resamplingQuality = quality;
    WKSoundSettings::sShared.SetEngine(engine);
    WKAudioInfo device;
    device.Setup(kChannels, frames, deviceRate);
    std::vector<std::unique_ptr<Rig>> rigs;
    for (uint32_t i = 0; i < sources; ++i) {
        rigs.push_back(MakeRig(i + 1, device));
        if (rigs.back() == nullptr) {
            state.SkipWithError("prepare failed");
            return;
        }
        if (bandPass) rigs.back()->source.Player().SetFreqSelection(500.0, 4000.0);
    }
    RenderBlocks(state, rigs, device);
}

void BM_ExactCopy(benchmark::State& state) {
    RunCase(state, 1, kFileRate, 256, 2, false);
}
BENCHMARK(BM_ExactCopy);

// The argument is the resampler's quality, 1 to 3; the engine's setting that selects it counts
// from 0. "table_Z" is the zero crossings of the table that the quality takes at this step: from
// 44.1 to 48 kHz every quality takes the shortest one, so the three cases cost alike.
void BM_ResampleTo48k(benchmark::State& state) {
    const auto quality = static_cast<uint32_t>(state.range(0));
    RunCase(state, 1, 48000, 256, quality - 1, false);
    state.counters["table_Z"] =
        WKSig::CopyCastResample_ChooseTable(kFileRate / 48000, quality).GetZeroCrossings();
}
BENCHMARK(BM_ResampleTo48k)->ArgName("quality")->DenseRange(1, 3);

void BM_BandPassOn(benchmark::State& state) {
    RunCase(state, 1, kFileRate, 256, 2, true);
}
BENCHMARK(BM_BandPassOn);

void BM_TenSourcesMixed(benchmark::State& state) {
    RunCase(state, 10, kFileRate, 256, 2, false);
    state.counters["period_pct_per_source"] = state.counters["period_pct"] / 10.0;
}
BENCHMARK(BM_TenSourcesMixed);

// A 0.5 ms loop at speed 16 over 4096-frame blocks: about 3000 loop sectors a block. Each pass
// lasts 31 µs of output, shorter than the shortest span rendered, so the block is computed but
// silent.
void BM_WorstLoop(benchmark::State& state) {
    WKSoundSettings::Player player = WKSoundSettings::sShared.GetPlayer();
    player.speedMax = 16.0;
    WKSoundSettings::sShared.SetPlayer(player);
    WKAudioInfo device;
    device.Setup(kChannels, 4096, kFileRate);
    std::vector<std::unique_ptr<Rig>> rigs;
    rigs.push_back(MakeRig(1, device));
    if (rigs.back() == nullptr) {
        state.SkipWithError("prepare failed");
        return;
    }
    WKSoundPlayer& p = rigs.back()->source.Player();
    p.SetTimeSelection({1.0, 1.0005}, true);
    p.SetUserTime(1.0);
    p.SetUserSpeed(16.0);
    RenderBlocks(state, rigs, device, false);
}
BENCHMARK(BM_WorstLoop);

// The same frames moved by memcpy: the floor of any block's cost.
void BM_MemcpyOfTheFrames(benchmark::State& state) {
    const uint64_t frames = static_cast<uint64_t>(state.range(0));
    std::vector<double> from(frames * kChannels, 0.25), to(frames * kChannels);
    WKAudioInfo device;
    device.Setup(kChannels, frames, kFileRate);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(double));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetPeriodShare(state, start, device);
}
BENCHMARK(BM_MemcpyOfTheFrames)->Arg(256)->Arg(4096);

}  // namespace
