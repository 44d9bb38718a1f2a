// The sound providers beside the bare work they stand for: a whole load of a 10-minute stereo
// 16-bit WAV, decoded (kind 1) and mapped (kind 2), its bytes digested beside its samples, beside
// one sf_readf_float of the whole file; and copies of 512-frame blocks as doubles from each kind
// beside memcpy of the same bytes. The fixture is written at start-up into a temporary folder. And
// the reading of a document's provider records, 2000 beside 8000; and the look at a loaded
// sound's file on disk, untouched (one look at its identity, beside a bare stat) or under a new
// date (the whole file digested again to find the same bytes).
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/settings/WKSoundSettings.h"
#include "tests/sound/SoundFileFixtures.h"

namespace {

constexpr int kRate = 44100;
constexpr uint64_t kFrames = 600ull * kRate;
constexpr uint64_t kBlock = 512;
// Blocks copied per iteration of the copy benchmarks, spread over the whole sound.
constexpr uint64_t kBlocksPerRound = 4096;

struct Fixture {
    std::string folder, wav;

    Fixture() {
        folder = (std::filesystem::temp_directory_path() / "zono-bench-providers").string();
        std::filesystem::create_directories(folder);
        wav = folder + "/ten-minutes.wav";
        WriteSndFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, MakeTone(2, kFrames, kRate));
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

const Fixture& File() {
    static const Fixture fixture;
    return fixture;
}

// A provider of the fixture, of the kind asked for (1 decoded, 2 mapped).
std::unique_ptr<WKProvider> MakeProvider(int64_t kind) {
    WKSoundSettings::Provider values = WKSoundSettings::sShared.GetProvider();
    values.useMemoryMapping = kind == WKProvider::kKindMapped;
    WKSoundSettings::sShared.SetProvider(values);
    return std::make_unique<WKProvider>(File().wav);
}

void LabelLoad(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrames * 2 * sizeof(float)));
}

// LoadSoundSync of a fresh provider: 1 decoded, 2 mapped.
void BM_ProviderLoad(benchmark::State& state) {
    File();  // written before the timing starts
    for (auto _ : state) {
        std::unique_ptr<WKProvider> provider = MakeProvider(state.range(0));
        if (provider->LoadSoundSync() != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(provider.get());
    }
    state.SetLabel(state.range(0) == WKProvider::kKindDecoded ? "decoded" : "mapped");
    LabelLoad(state);
}
BENCHMARK(BM_ProviderLoad)
    ->Arg(WKProvider::kKindDecoded)
    ->Arg(WKProvider::kKindMapped)
    ->Unit(benchmark::kMillisecond);

// A document's provider records, n of them, each naming another sound file.
ZKDictionary MakeProviderRecords(int64_t n) {
    ZKValueArray records;
    for (int64_t i = 0; i < n; ++i) {
        ZKDictionary fields;
        fields.SetValue("ID", ZKValueSetasWKProviderID(static_cast<WKProviderID>(i + 1)));
        fields.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath(File().folder + "/sounds/take-" +
                                                                  std::to_string(i) + ".wav")));
        ZKValue value;
        value.SetasZKDictionary(std::move(fields));
        records.push_back(std::move(value));
    }
    ZKDictionary dictionary;
    ZKValue value;
    value.SetasZKValueArray(std::move(records));
    dictionary.SetValue("Providers", std::move(value));
    return dictionary;
}

void DropLogLine(const char*) {}

// ReadMoreFromDictionary of n records into an empty manager, whose sounds are all missing, so
// that the manager's own work is measured, not the reading of sound files. Its time per record
// stays flat as n grows fourfold when registering looks paths up in constant time.
void BM_ProviderRecords(benchmark::State& state) {
    const ZKDictionary records = MakeProviderRecords(state.range(0));
    ZKSetCustomLogMessageProc(&DropLogLine, false);
    for (auto _ : state) {
        WKProviderMgr::sShared.ReadMoreFromDictionary(records, ZKFilePath(File().folder), nullptr);
        state.PauseTiming();
        if (WKProviderMgr::sShared.GetProviders().size() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("records not registered");
        }
        WKProviderMgr::sShared.RemoveAllProviders(nullptr);
        state.ResumeTiming();
    }
    ZKSetCustomLogMessageProc(nullptr, false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProviderRecords)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The whole file read as interleaved floats in one call.
void BM_BareSndFileWhole(benchmark::State& state) {
    File();
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(File().wav.c_str(), SFM_READ, &info);
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
        if (sf_readf_float(file, samples.data(), info.frames) != info.frames) {
            state.SkipWithError("read failed");
        }
        sf_close(file);
        benchmark::DoNotOptimize(samples.data());
    }
    LabelLoad(state);
}
BENCHMARK(BM_BareSndFileWhole)->Unit(benchmark::kMillisecond);

void LabelCopy(benchmark::State& state) {
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * kBlocksPerRound * kBlock * 2 * sizeof(double)));
}

// The start of block k of a round: spread over the sound, as a player's reads jump.
uint64_t BlockStart(uint64_t k) {
    return (k * 6151 * kBlock) % (kFrames - kBlock);
}

// CopySampleBuffer<double> of 512-frame blocks from a loaded provider: 1 decoded, 2 mapped.
void BM_ProviderCopy(benchmark::State& state) {
    std::unique_ptr<WKProvider> provider = MakeProvider(state.range(0));
    if (provider->LoadSoundSync() != 0) state.SkipWithError("load failed");
    WTSampleBuffer<double> dst;
    dst.AllocateClean(2, kBlock, kRate);
    for (auto _ : state) {
        for (uint64_t k = 0; k < kBlocksPerRound; ++k) {
            provider->CopySampleBuffer(dst, WKProvider::kAllChannels, WKProvider::kAllChannels,
                                       static_cast<int64_t>(BlockStart(k)), true);
        }
        benchmark::DoNotOptimize(dst.SamplePtr(0, 0));
    }
    state.SetLabel(state.range(0) == WKProvider::kKindDecoded ? "decoded" : "mapped");
    LabelCopy(state);
}
BENCHMARK(BM_ProviderCopy)->Arg(WKProvider::kKindDecoded)->Arg(WKProvider::kKindMapped);

// memcpy of the same destination bytes from the same places of a sound held as planar doubles.
void BM_BareMemcpy(benchmark::State& state) {
    std::vector<double> left(kFrames, 0.25), right(kFrames, -0.25);
    std::vector<double> dstLeft(kBlock), dstRight(kBlock);
    for (auto _ : state) {
        for (uint64_t k = 0; k < kBlocksPerRound; ++k) {
            const uint64_t start = BlockStart(k);
            std::memcpy(dstLeft.data(), left.data() + start, kBlock * sizeof(double));
            std::memcpy(dstRight.data(), right.data() + start, kBlock * sizeof(double));
        }
        benchmark::DoNotOptimize(dstLeft.data());
        benchmark::DoNotOptimize(dstRight.data());
    }
    LabelCopy(state);
}
BENCHMARK(BM_BareMemcpy);

// FollowFileOnDisk of a loaded provider of the fixture: 0 its file untouched, which costs one
// look at the file's identity; 1 its date moved before each look, which reads the whole file to
// find that it holds the same bytes.
void BM_ProviderFollowFile(benchmark::State& state) {
    WKProvider* provider = WKProviderMgr::sShared.RegisterProvider(ZKFilePath(File().wav));
    if (provider == nullptr || provider->LoadSoundSync() != 0) state.SkipWithError("load failed");
    const bool touched = state.range(0) != 0;
    const auto expected =
        touched ? WKProviderMgr::kFollowSameBytes : WKProviderMgr::kFollowUnchanged;
    for (auto _ : state) {
        if (touched) {
            state.PauseTiming();
            std::filesystem::last_write_time(
                File().wav, std::filesystem::last_write_time(File().wav) + std::chrono::seconds(1));
            state.ResumeTiming();
        }
        if (WKProviderMgr::sShared.FollowFileOnDisk(provider) != expected) {
            state.SkipWithError("the file was taken for another");
        }
    }
    WKProviderMgr::sShared.RemoveAllProviders(nullptr);
    state.SetLabel(touched ? "new date, same bytes" : "untouched");
}
BENCHMARK(BM_ProviderFollowFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bare look at the file's state: its modification time.
void BM_BareFileTime(benchmark::State& state) {
    File();
    for (auto _ : state) benchmark::DoNotOptimize(std::filesystem::last_write_time(File().wav));
}
BENCHMARK(BM_BareFileTime)->Unit(benchmark::kMicrosecond);

}  // namespace
