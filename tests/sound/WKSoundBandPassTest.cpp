#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "sound/fft/WKSigFFT.h"
#include "sound/realtime/WKAudioMemory.h"
#include "sound/realtime/WKSoundBandPass.h"
#include "tests/sound/AllocationCounter.h"

namespace {

constexpr double kRate = 44100;
constexpr uint64_t kLag256 = 1792;  // 7 blocks of 256 frames
constexpr uint64_t kFade = 221;     // ⌊0.005 s · 44100 + 0.5⌋

WKAudioInfo Device(uint32_t channels, uint64_t frames) {
    WKAudioInfo info;
    EXPECT_TRUE(info.Setup(channels, frames, kRate));
    return info;
}

// A filter and the memory it borrows its dry copy from, prepared for one device.
struct Rig {
    Rig(uint32_t channels, uint64_t frames) : blockFrames(frames) {
        EXPECT_TRUE(memory.PrepareAudioResources(Device(channels, frames)));
        EXPECT_TRUE(filter.PrepareAudioResources(Device(channels, frames)));
    }

    // Runs `blocks` blocks of input(channel, frame) through the filter, calling beforeBlock(block)
    // first when given, and returns each channel's input and output.
    struct Signals {
        std::vector<std::vector<double>> in, out;
    };
    Signals Run(uint64_t blocks, const std::function<double(uint32_t, uint64_t)>& input,
                const std::function<void(uint64_t)>& beforeBlock = nullptr) {
        const uint32_t channels = memory.DeviceInfo().channelCount;
        Signals s{std::vector<std::vector<double>>(channels),
                  std::vector<std::vector<double>>(channels)};
        for (uint64_t b = 0; b < blocks; ++b) {
            if (beforeBlock) beforeBlock(b);
            WTSampleBuffer<double>* block = memory.RetainWorkingBuffer(1);
            EXPECT_NE(block, nullptr);
            if (block == nullptr) return s;
            for (uint32_t c = 0; c < channels; ++c) {
                for (uint64_t f = 0; f < blockFrames; ++f) {
                    const double x = input(c, time + f);
                    *block->SamplePtr(c, f) = x;
                    s.in[c].push_back(x);
                }
            }
            EXPECT_TRUE(filter.ApplyRTFilter(block, &memory));
            for (uint32_t c = 0; c < channels; ++c)
                for (uint64_t f = 0; f < blockFrames; ++f)
                    s.out[c].push_back(*block->SamplePtrConst(c, f));
            memory.ReleaseWorkingBuffer(block);
            EXPECT_TRUE(memory.AreAllWorkingBuffersAndMatrixesReleased());
            time += blockFrames;
        }
        return s;
    }

    uint64_t blockFrames;
    uint64_t time = 0;
    WKAudioMemory memory;
    WKSoundBandPass filter;
};

std::function<double(uint32_t, uint64_t)> Tone(double frequency, double amplitude) {
    return [=](uint32_t channel, uint64_t t) {
        return amplitude * (channel == 0 ? 1.0 : -0.5) *
               std::sin(2 * std::numbers::pi * frequency * double(t) / kRate);
    };
}

double Rms(const std::vector<double>& x, uint64_t from) {
    double sum = 0;
    for (uint64_t t = from; t < x.size(); ++t) sum += x[t] * x[t];
    return std::sqrt(sum / double(x.size() - from));
}

TEST(WKSoundBandPass, StoresTheBandClampedAndOrdered) {
    WKSoundBandPass unprepared;
    EXPECT_FALSE(unprepared.SetFreqSelection(1000, 4000));  // no maximum yet: empty
    EXPECT_TRUE(unprepared.IsBypassed());

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        double a, b;
        bool changed;
        double low, high;
    };
    const Step steps[] = {
        {1000, 500, true, 500, 1000},     {500, 1000, false, 500, 1000},
        {3000, 30000, true, 3000, 22050}, {-5, 100, true, 0, 100},
        {1000, inf, true, 0, 0},          {200, 300, true, 200, 300},
        {nan, 1000, true, 0, 0},          {4000, 4000, false, 0, 0},
        {-inf, 4000, false, 0, 0},
    };
    WKSoundBandPass filter;
    ASSERT_TRUE(filter.PrepareAudioResources(Device(2, 256)));
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "(" << s.a << ", " << s.b << ")");
        EXPECT_EQ(filter.SetFreqSelection(s.a, s.b), s.changed);
        EXPECT_EQ(filter.GetLowFrequency(), s.low);
        EXPECT_EQ(filter.GetHighFrequency(), s.high);
        EXPECT_EQ(filter.IsBypassed(), s.low == s.high);
    }
}

// Dry until the first frame is through, at block 7; then the band passes, delayed by 1792 frames
// (not half a frame), and what lies outside it is stopped.
TEST(WKSoundBandPass, PassesTheBandSevenBlocksLate) {
    struct Case {
        double frequency;
        bool passes;
    };
    for (const Case c : {Case{2000, true}, Case{10000, false}}) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz");
        Rig rig(2, 256);
        ASSERT_TRUE(rig.filter.SetFreqSelection(1000, 4000));
        const Rig::Signals s = rig.Run(60, Tone(c.frequency, 0.5));
        for (uint32_t ch = 0; ch < 2; ++ch) {
            for (uint64_t t = 0; t < kLag256; ++t) ASSERT_EQ(s.out[ch][t], s.in[ch][t]) << t;
            EXPECT_NE(s.out[ch][kLag256 + kFade], s.in[ch][kLag256 + kFade]);
            const uint64_t settled = kLag256 + 1024;
            if (c.passes) {
                for (uint64_t t = settled; t < s.out[ch].size(); ++t)
                    ASSERT_NEAR(s.out[ch][t], s.in[ch][t - kLag256], 1e-4) << "frame " << t;
            } else {
                EXPECT_LT(20 * std::log10(Rms(s.out[ch], settled) / Rms(s.in[ch], settled)), -60);
            }
        }
    }
}

// A constant is outside every band above 0 Hz, so the filtered sound is silence and the fade
// curve shows in the output: switched on, the first block the filter delivers fades the dry
// sound out over 221 frames; switched off, the block's last 221 frames fade it back in.
TEST(WKSoundBandPass, CrossFadesOverTheBornFadeWhenSwitched) {
    Rig rig(1, 256);
    const Rig::Signals s = rig.Run(
        30, [](uint32_t, uint64_t) { return 0.5; },
        [&](uint64_t block) {
            if (block == 0) rig.filter.SetFreqSelection(1000, 4000);
            if (block == 20) rig.filter.SetFreqSelection(0, 0);
        });
    const std::vector<double>& out = s.out[0];
    struct Fade {
        const char* name;
        uint64_t start;  // the first frame of the fade
        bool in;         // towards the dry sound
    };
    for (const Fade f : {Fade{"on", kLag256, false}, Fade{"off", 20 * 256 + 256 - kFade, true}}) {
        SCOPED_TRACE(f.name);
        const double first = out[f.start], last = out[f.start + kFade - 1];
        EXPECT_NEAR(f.in ? last : first, 0.5, 0.005);
        EXPECT_NEAR(f.in ? first : last, 0.0, 0.005);
        EXPECT_NEAR(out[f.start + kFade / 2], 0.25, 0.01);
        for (uint64_t t = f.start + 1; t < f.start + kFade; ++t)
            ASSERT_TRUE(f.in ? out[t] >= out[t - 1] - 1e-9 : out[t] <= out[t - 1] + 1e-9) << t;
        // Outside the fade: the dry sound on one side, silence on the other.
        const uint64_t dryFrame = f.in ? f.start + kFade : f.start - 1;
        const uint64_t silentFrame = f.in ? f.start - 1 : f.start + kFade;
        EXPECT_EQ(out[dryFrame], 0.5);
        EXPECT_NEAR(out[silentFrame], 0.0, 1e-3);
    }
}

// A device restart keeps the band, and the filter comes back on (with its fade) instead of
// staying off while a band is selected.
TEST(WKSoundBandPass, KeepsFilteringAfterADeviceRestart) {
    Rig rig(2, 256);
    ASSERT_TRUE(rig.filter.SetFreqSelection(1000, 4000));
    rig.Run(20, Tone(10000, 0.5));
    rig.filter.ReleaseAudioResources();
    EXPECT_TRUE(rig.filter.IsBypassed());
    EXPECT_EQ(WKSig::sFFTInitCount, 0);
    ASSERT_TRUE(rig.filter.PrepareAudioResources(Device(2, 256)));
    EXPECT_FALSE(rig.filter.IsBypassed());
    EXPECT_EQ(rig.filter.GetHighFrequency(), 4000);
    const Rig::Signals s = rig.Run(40, Tone(10000, 0.5));
    const uint64_t settled = kLag256 + 1024;
    EXPECT_NEAR(s.out[0][kLag256], s.in[0][kLag256], 1e-12);  // the fade starts dry
    EXPECT_LT(20 * std::log10(Rms(s.out[0], settled) / Rms(s.in[0], settled)), -60);
}

// Every frame comes out, at a fixed lag: the whole band gives the input back, delayed, for a
// thousand blocks. Long blocks fill the rings furthest; blocks that do not divide the hop need the
// start-up margin.
TEST(WKSoundBandPass, LosesNoFrameAtAnyBlockLength) {
    struct Case {
        uint64_t frames, lag;
    };
    for (const Case c :
         {Case{256, kLag256}, Case{441, 6 * 441}, Case{1500, 2 * 1500}, Case{2000, 2 * 2000}}) {
        const uint64_t frames = c.frames;
        SCOPED_TRACE(testing::Message() << frames << " frames a block");
        Rig rig(2, frames);
        ASSERT_TRUE(rig.filter.SetFreqSelection(0, kRate / 2));
        std::mt19937 random{uint32_t(frames)};
        std::uniform_real_distribution<double> uniform(-0.5, 0.5);
        const Rig::Signals s = rig.Run(1000, [&](uint32_t, uint64_t) { return uniform(random); });
        // The first block that is not the dry input.
        uint64_t lag = 0;
        while (lag < s.out[0].size() &&
               std::equal(s.out[0].begin() + lag, s.out[0].begin() + lag + frames,
                          s.in[0].begin() + lag))
            lag += frames;
        ASSERT_LT(lag, s.out[0].size());
        EXPECT_EQ(lag, c.lag);
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint64_t t = lag + 1024; t < s.out[ch].size(); ++t)
                ASSERT_NEAR(s.out[ch][t], s.in[ch][t - lag], 1e-4)
                    << "channel " << ch << ", frame " << t;
    }
}

// A block of another length than the prepared one stays dry, and is left out of the filtered
// stream: the blocks around it keep the lag of 256-frame blocks, and none of them turns dry. (A
// shorter block filtered would shift the input against the hop, and a later block would find the
// output short.)
TEST(WKSoundBandPass, LeavesBlocksOfAnotherLengthDryAndOutOfTheStream) {
    Rig rig(2, 256);
    ASSERT_TRUE(rig.filter.SetFreqSelection(0, kRate / 2));
    std::vector<uint64_t> lengths(20, 256);
    for (const uint64_t n : {100, 256, 1, 256, 255, 257, 256, 37}) lengths.push_back(n);
    lengths.insert(lengths.end(), 20, 256);
    std::mt19937 random{7};
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    // The input and output of the 256-frame blocks, in order.
    std::vector<double> in, out;
    for (const uint64_t frames : lengths) {
        SCOPED_TRACE(testing::Message() << "block " << in.size() / 256 << " of " << frames);
        WTSampleBuffer<double> block;
        ASSERT_TRUE(block.Allocate(2, frames, kRate, true));
        std::vector<double> blockIn;
        for (uint64_t f = 0; f < frames; ++f) {
            blockIn.push_back(uniform(random));
            *block.SamplePtr(0, f) = blockIn.back();
            *block.SamplePtr(1, f) = -blockIn.back();
        }
        EXPECT_TRUE(rig.filter.ApplyRTFilter(&block, &rig.memory));
        std::vector<double> blockOut;
        for (uint64_t f = 0; f < frames; ++f) {
            blockOut.push_back(*block.SamplePtrConst(0, f));
            ASSERT_EQ(*block.SamplePtrConst(1, f), -blockOut.back());
        }
        if (frames != 256) {
            EXPECT_EQ(blockOut, blockIn);
            continue;
        }
        in.insert(in.end(), blockIn.begin(), blockIn.end());
        out.insert(out.end(), blockOut.begin(), blockOut.end());
    }
    for (uint64_t t = 0; t < kLag256; ++t) ASSERT_EQ(out[t], in[t]) << t;
    for (uint64_t t = kLag256 + 1024; t < out.size(); ++t)
        ASSERT_NEAR(out[t], in[t - kLag256], 1e-4) << "frame " << t;
}

TEST(WKSoundBandPass, FiltersTenThousandBlocksWithoutAllocatingOrLocking) {
    WKAudioMemory memory;
    WKSoundBandPass filter;
    ASSERT_TRUE(memory.PrepareAudioResources(Device(2, 256)));
    ASSERT_TRUE(filter.PrepareAudioResources(Device(2, 256)));
    uint64_t heapCalls = 0, lockCalls = 0;
    bool lent = true;
    {
        AllocationCounter counter;
        for (int b = 0; b < 10000 && lent; ++b) {
            // Switches on and off, so that the dry copies are borrowed too.
            if (b % 500 == 0) filter.SetFreqSelection(b % 1000 == 0 ? 500 : 0, 4000);
            WTSampleBuffer<double>* block = memory.RetainWorkingBuffer(1);
            lent = block != nullptr;
            if (!lent) break;
            block->FillWithNoise(0.3, kWKSampleRangeAll);
            filter.ApplyRTFilter(block, &memory);
            memory.ReleaseWorkingBuffer(block);
            memory.DebugAssertAllWorkingBuffersAndMatrixesAreReleased();
        }
        heapCalls = counter.Count();
        lockCalls = counter.LockCount();
    }
    EXPECT_TRUE(lent);
    EXPECT_EQ(heapCalls, 0u);
    EXPECT_EQ(lockCalls, 0u);
}

}  // namespace
