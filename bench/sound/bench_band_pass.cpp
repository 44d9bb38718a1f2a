// The band-pass filter on stereo 256-frame blocks at 44.1 kHz beside bare FFTW doing the same
// work on the same data: every 1024 new frames, per channel, a 2048-point frame windowed, taken to
// the spectrum, band-limited, taken back, windowed again and overlap-added. Each iteration is one
// block; "period_pct" is a block's cost as a percentage of the 5.8 ms that the block lasts.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sound/realtime/WKAudioMemory.h"
#include "sound/realtime/WKSoundBandPass.h"
#include "sound/signal/WKSigTables.h"

namespace {

constexpr uint32_t kChannels = 2;
constexpr uint64_t kBlock = 256;
constexpr double kRate = 44100;
constexpr uint64_t kFrame = 2048;
constexpr uint64_t kHop = 1024;
constexpr double kLow = 1000, kHigh = 4000;
// Blocks of input, cycled: a whole number of hops.
constexpr uint64_t kInputBlocks = 64;

// Noise-like input, the same for both programs.
std::vector<double> Input(uint32_t channel) {
    std::vector<double> x(kInputBlocks * kBlock);
    uint32_t state = 12345 + channel;
    for (double& v : x) {
        state = state * 1664525u + 1013904223u;
        v = double(state >> 8) / double(1u << 24) - 0.5;
    }
    return x;
}

// The loop's wall time as a percentage of the periods of the blocks it ran.
void SetPeriodShare(benchmark::State& state, std::chrono::steady_clock::time_point start) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["period_pct"] =
        100.0 * seconds / (double(state.iterations()) * double(kBlock) / kRate);
}

void BM_BandPassFilter(benchmark::State& state) {
    WKSig::InitTables();
    WKAudioInfo device;
    device.Setup(kChannels, kBlock, kRate);
    WKAudioMemory memory;
    WKSoundBandPass filter;
    if (!memory.PrepareAudioResources(device) || !filter.PrepareAudioResources(device)) {
        state.SkipWithError("prepare failed");
        return;
    }
    filter.SetFreqSelection(kLow, kHigh);
    const std::vector<double> input[kChannels] = {Input(0), Input(1)};
    uint64_t block = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        WTSampleBuffer<double>* buffer = memory.RetainWorkingBuffer(1);
        const uint64_t at = (block++ % kInputBlocks) * kBlock;
        for (uint32_t c = 0; c < kChannels; ++c)
            std::copy_n(input[c].data() + at, kBlock, buffer->SamplePtr(c, 0));
        filter.ApplyRTFilter(buffer, &memory);
        benchmark::DoNotOptimize(buffer->SamplePtrConst(0, 0));
        memory.ReleaseWorkingBuffer(buffer);
    }
    SetPeriodShare(state, start);
}
BENCHMARK(BM_BandPassFilter);

// The same transforms with nothing around them: plain arrays, one aligned in-place plan pair,
// the half-complex bins cleared directly, the input history kept in a ring.
void BM_BareFFTW(benchmark::State& state) {
    double* frame = fftw_alloc_real(kFrame);
    const fftw_plan forward = fftw_plan_r2r_1d(kFrame, frame, frame, FFTW_R2HC, FFTW_ESTIMATE);
    const fftw_plan inverse = fftw_plan_r2r_1d(kFrame, frame, frame, FFTW_HC2R, FFTW_ESTIMATE);
    std::vector<double> window(kFrame);
    for (uint64_t i = 0; i < kFrame; ++i)
        window[i] = std::fabs(std::sin(std::numbers::pi * double(i) / double(kFrame)));
    const uint64_t lowBin = uint64_t(std::floor(kLow / (kRate / 2) * (kFrame / 2) + 0.5));
    const uint64_t highBin = uint64_t(std::floor(kHigh / (kRate / 2) * (kFrame / 2) + 0.5));
    const std::vector<double> input[kChannels] = {Input(0), Input(1)};
    // The history is a ring of one frame, as the filter's input ring: a block is copied in once,
    // never slid, and a frame is read from its oldest sample on, in two runs.
    std::vector<double> history[kChannels], output[kChannels];
    for (uint32_t c = 0; c < kChannels; ++c) {
        history[c].assign(kFrame, 0.0);
        output[c].assign(kFrame, 0.0);
    }
    std::vector<double> block(kBlock);
    uint64_t fresh = 0, blockIndex = 0, ringAt = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const uint64_t at = (blockIndex++ % kInputBlocks) * kBlock;
        // kFrame is a whole number of blocks: a block never wraps around the ring.
        for (uint32_t c = 0; c < kChannels; ++c)
            std::copy_n(input[c].data() + at, kBlock, history[c].data() + ringAt);
        ringAt = (ringAt + kBlock) % kFrame;
        fresh += kBlock;
        if (fresh >= kHop) {
            fresh -= kHop;
            for (uint32_t c = 0; c < kChannels; ++c) {
                const double* ring = history[c].data();
                const uint64_t older = kFrame - ringAt;
                for (uint64_t i = 0; i < older; ++i) frame[i] = ring[ringAt + i] * window[i];
                for (uint64_t i = older; i < kFrame; ++i) frame[i] = ring[i - older] * window[i];
                fftw_execute(forward);
                // Half-complex: Re k at k, Im k at N − k.
                for (uint64_t k = 0; k < lowBin; ++k) {
                    frame[k] = 0.0;
                    if (k > 0) frame[kFrame - k] = 0.0;
                }
                for (uint64_t k = highBin; k <= kFrame / 2; ++k) {
                    frame[k] = 0.0;
                    if (k < kFrame / 2) frame[kFrame - k] = 0.0;
                }
                fftw_execute(inverse);
                std::vector<double>& out = output[c];
                std::copy(out.begin() + kHop, out.end(), out.begin());
                std::fill(out.begin() + kHop, out.end(), 0.0);
                for (uint64_t i = 0; i < kFrame; ++i)
                    out[i] += frame[i] * window[i] * (1.0 / double(kFrame));
            }
        }
        for (uint32_t c = 0; c < kChannels; ++c)
            std::copy_n(output[c].data() + (kHop - fresh) % kHop, kBlock, block.data());
        benchmark::DoNotOptimize(block.data());
    }
    SetPeriodShare(state, start);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(frame);
}
BENCHMARK(BM_BareFFTW);

}  // namespace
