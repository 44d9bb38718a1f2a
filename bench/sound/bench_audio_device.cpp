// The master source's block call (read position, the engine-to-JUCE conversion, the silent mix)
// beside a bare conversion of the same frames from doubles to floats.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/device/CAudioMasterSource.h"
#include "sound/device/CAudioSilentMix.h"

namespace {

constexpr int kFrames = 256;
constexpr int kChannels = 2;
// One benchmark iteration runs this many blocks, so a reported 1 ms means 10 ns per block.
constexpr int kCalls = 100000;

void MasterSourceBlocks(benchmark::State& state) {
    // Declared before the source, which is given its address, so that it is destroyed after it.
    CAudioSilentMix mix;
    CAudioMasterSource source(&mix, [] {
        WKAudioInfo info;
        info.Setup(kChannels, kFrames, 44100.0);
        return info;
    });
    // Preparation stays outside the timed loop, with the same block size and rate as the lambda
    // reports.
    source.prepareToPlay(kFrames, 44100.0);
    juce::AudioBuffer<float> out(kChannels, kFrames);
    // Covers the whole buffer from sample 0, so each call fills all 256 frames of both channels.
    const juce::AudioSourceChannelInfo info(&out, 0, kFrames);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) source.getNextAudioBlock(info);
        benchmark::DoNotOptimize(out.getReadPointer(0));
    }
    source.releaseResources();
}

void BareConversion(benchmark::State& state) {
    std::vector<std::vector<double>> in(kChannels, std::vector<double>(kFrames, 0.0));
    juce::AudioBuffer<float> out(kChannels, kFrames);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            for (int c = 0; c < kChannels; ++c) {
                const double* from = in[static_cast<size_t>(c)].data();
                float* to = out.getWritePointer(c);
                for (int f = 0; f < kFrames; ++f) to[f] = static_cast<float>(from[f]);
            }
            // Inside the call loop, since each pass writes the same values and the compiler could
            // otherwise merge the repeats.
            benchmark::DoNotOptimize(out.getReadPointer(0));
        }
    }
}

}  // namespace

BENCHMARK(MasterSourceBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BareConversion)->Unit(benchmark::kMillisecond);
