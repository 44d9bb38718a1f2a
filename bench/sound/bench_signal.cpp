// The signal kernels beside their references: PCM to planar float and the gain kernels beside
// memcpy of as many output bytes, and stereo 44.1 to 48 kHz resampling at each table length beside
// libsamplerate's two faster converters on the same input, each with the residual of a 1 kHz sine
// beside the sine fitted to its output ("residual_dB") and beside the exact sine
// ("exact_residual_dB"), so that a speed is read with the quality it buys.
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/signal/WKSig.h"
#include "sound/signal/WKSigPCM.h"
#include "sound/signal/WKSigTables.h"
#include "tests/sound/SineFit.h"

namespace {

constexpr uint64_t kOutputBytes = 64ull << 20;
constexpr uint64_t kFloats = kOutputBytes / sizeof(float);
constexpr double kPi = 3.14159265358979323846;

// The frame counts of the stereo conversions: 4096 and 65536 frames (32 KB and 512 KB of float
// output), where a mapped provider's blocks live and the work stays in the caches, and 64 MB of
// output, where both sides wait for memory.
constexpr int64_t kCacheFrames = 4096, kL2Frames = 65536, kMemoryFrames = int64_t(kFloats / 2);

void FrameCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("frames")->Arg(kCacheFrames)->Arg(kL2Frames)->Arg(kMemoryFrames);
}

// memcpy of as many bytes as the stereo conversion of range(0) frames writes.
void BM_Memcpy(benchmark::State& state) {
    const uint64_t bytes = uint64_t(state.range(0)) * 2 * sizeof(float);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy)->Apply(FrameCounts)->Unit(benchmark::kMicrosecond);

// Stereo PCM of the given encoding into two planar float channels, both read from one pass over
// the frames.
void BM_PCMStereoToPlanarFloat(benchmark::State& state) {
    const uint32_t encoding = uint32_t(state.range(1));
    const uint64_t frames = uint64_t(state.range(0));
    std::vector<uint8_t> pcm(frames * 2 * (encoding / 8));
    for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = uint8_t(k * 131);
    std::vector<float> left(frames), right(frames);
    float* const rows[2] = {left.data(), right.data()};
    for (auto _ : state) {
        if (!WKSig::CopyCastDeinterleaveAllPCMData(rows, pcm.data(), encoding, 2, frames)) {
            state.SkipWithError("the conversion refused");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * frames * 2 * sizeof(float)));
}
BENCHMARK(BM_PCMStereoToPlanarFloat)
    ->ArgNames({"frames", "bits"})
    ->ArgsProduct({{kCacheFrames, kL2Frames, kMemoryFrames}, {16, 24}})
    ->Unit(benchmark::kMicrosecond);

void BM_CopyWithGain(benchmark::State& state) {
    std::vector<float> s(kFloats, 0.25f), d(kFloats);
    for (auto _ : state) {
        WKSig::CopyWithGain(d.data(), s.data(), kFloats, 0.7);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kOutputBytes));
}
BENCHMARK(BM_CopyWithGain)->Unit(benchmark::kMillisecond);

void BM_CopyAddWithGain(benchmark::State& state) {
    std::vector<float> s(kFloats, 0.25f), d(kFloats, 0.0f);
    for (auto _ : state) {
        WKSig::CopyAddWithGain(d.data(), s.data(), kFloats, 0.7);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kOutputBytes));
}
BENCHMARK(BM_CopyAddWithGain)->Unit(benchmark::kMillisecond);

void BM_ApplyGainRamp(benchmark::State& state) {
    std::vector<float> d(kFloats, 0.25f);
    for (auto _ : state) {
        WKSig::ApplyGain(d.data(), kFloats, 0.9, 1.1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kOutputBytes));
}
BENCHMARK(BM_ApplyGainRamp)->Unit(benchmark::kMillisecond);

// Ten seconds of a stereo 1 kHz sine at 44.1 kHz, played at 48 kHz.
constexpr double kSourceRate = 44100, kTargetRate = 48000, kFreq = 1000, kAmp = 0.5;
constexpr uint64_t kSourceFrames = 441000;
constexpr double kStep = kSourceRate / kTargetRate;
const uint64_t kOutFrames = uint64_t((kSourceFrames - 2 * WKSig::kResampleBorderFrames) / kStep);

double SineAt(double frame, int channel) {
    return kAmp * std::sin(2 * kPi * kFreq / kSourceRate * frame + channel);
}

// The residual of channel 0 beside the exact sine it should be, output frame k standing for source
// frame first + k·step, over the same middle part as the fit below: what the converter's error
// costs, its delay and any change of amplitude or phase included.
double ExactResidualDb(const std::vector<double>& y, double first) {
    const uint64_t skip = y.size() / 10;
    double error = 0, signal = 0;
    for (uint64_t k = skip; k + skip < y.size(); ++k) {
        const double exact = SineAt(first + double(k) * kStep, 0);
        error += (y[k] - exact) * (y[k] - exact);
        signal += exact * exact;
    }
    return 10 * std::log10(error / signal);
}

// The residual of channel 0 beside its 1 kHz component, skipping a tenth at each end where a
// converter may still fill its history.
double ResidualDb(const std::vector<double>& y) {
    const uint64_t skip = y.size() / 10;
    const double perFrame = 2 * kPi * kFreq / kTargetRate;
    return FitSine(y.data() + skip, y.size() - 2 * skip, perFrame * double(skip), perFrame)
        .residualDb;
}

void BM_ResampleStereo(benchmark::State& state) {
    WKSig::InitTables();
    const WKSig::TableSincard<double>* tables[] = {
        &WKSig::kTableSincardA64, &WKSig::kTableSincardB64, &WKSig::kTableSincardC64,
        &WKSig::kTableSincardD64};
    const auto& table = *tables[state.range(0)];
    const bool interpolate = state.range(1) != 0;
    std::vector<double> source[2], out[2];
    for (int c = 0; c < 2; ++c) {
        source[c].resize(kSourceFrames);
        for (uint64_t k = 0; k < kSourceFrames; ++k) source[c][k] = SineAt(double(k), c);
        out[c].resize(kOutFrames);
    }
    const uint64_t b = WKSig::kResampleBorderFrames;
    for (auto _ : state) {
        for (int c = 0; c < 2; ++c) {
            WKSig::CopyCastResample_ShannonWithTable(
                out[c].data(), kOutFrames, source[c].data() + b, kStep, 0.0, table, interpolate);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kOutFrames));
    state.counters["Z"] = table.GetZeroCrossings();
    state.counters["residual_dB"] = ResidualDb(out[0]);
    state.counters["exact_residual_dB"] = ExactResidualDb(out[0], double(b));
}
BENCHMARK(BM_ResampleStereo)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"table", "interp"})
    ->Unit(benchmark::kMillisecond);

void BM_LibsamplerateStereo(benchmark::State& state) {
    const int converter = int(state.range(0));
    std::vector<float> in(2 * kSourceFrames), out(2 * (kOutFrames + 64));
    for (uint64_t k = 0; k < kSourceFrames; ++k) {
        for (int c = 0; c < 2; ++c) in[2 * k + c] = float(SineAt(double(k), c));
    }
    long produced = 0;
    for (auto _ : state) {
        SRC_DATA data{};
        data.data_in = in.data();
        data.input_frames = long(kSourceFrames);
        data.data_out = out.data();
        data.output_frames = long(out.size() / 2);
        data.src_ratio = kTargetRate / kSourceRate;
        data.end_of_input = 1;
        if (src_simple(&data, converter, 2) != 0) {
            state.SkipWithError("src_simple failed");
            break;
        }
        produced = data.output_frames_gen;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * produced));
    std::vector<double> left(size_t(produced > 0 ? produced : 0));
    for (size_t k = 0; k < left.size(); ++k) left[k] = out[2 * k];
    // The fit takes any constant delay of the converter.
    if (!left.empty()) {
        state.counters["residual_dB"] = ResidualDb(left);
        // The converter keeps its output in time with its input: frame k stands for k·step.
        state.counters["exact_residual_dB"] = ExactResidualDb(left, 0.0);
    }
}
BENCHMARK(BM_LibsamplerateStereo)
    ->Arg(SRC_SINC_FASTEST)
    ->Arg(SRC_SINC_MEDIUM_QUALITY)
    ->ArgName("converter")
    ->Unit(benchmark::kMillisecond);

}  // namespace
