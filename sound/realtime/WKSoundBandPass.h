#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleCircular.h"
#include "sound/descriptions/WKAudioInfo.h"

class WKAudioMemory;

// Lets only a frequency band of a document's sound through: overlapping frames of 2048 samples,
// weighted by a square-root Hann window, go through a real FFT, the bins outside the band are
// cleared, and the frames come back through the inverse FFT and the same window and are
// overlap-added by half a frame (a Hann weight in all, so unity gain). Switching the filter on or
// off cross-fades between the dry and the filtered sound over "Engine.BornFadeDuration".
//
// Latency: a started filter passes the dry sound until its output ring holds enough for this and
// every later block: a block beyond the half frame still being overlapped, plus a margin of
// 1024 − gcd(block, 1024) frames for block lengths that do not divide the hop evenly (without it
// the output ring runs short now and then and a dry block breaks into the filtered stream). From
// then on the output lags the input by a fixed number of blocks: 7 blocks (1792 frames) at 256
// frames a block, 2 blocks at 1500 and at 2000.
//
// Threads: the band is set on the main thread while the audio thread filters (the audio thread
// reads it once per block, whole); prepare and release run on the main thread while the audio
// thread keeps out. Per block the filter works only in its prepared frame and rings and one
// buffer of pool 1 of the real-time memory: no allocation, no lock.
class WKSoundBandPass {
public:
    static constexpr int32_t kFFTOrder = 11;
    static constexpr uint64_t kFrameLength = 2048;
    static constexpr uint64_t kOverlap = 1024;

    // Empty band, bypassed, not prepared.
    WKSoundBandPass();
    // Releases what a prepare left.
    ~WKSoundBandPass();
    WKSoundBandPass(const WKSoundBandPass&) = delete;
    WKSoundBandPass& operator=(const WKSoundBandPass&) = delete;

    // Sets the band to [min(a, b), max(a, b)] Hz, each end clamped into [0, half the prepared
    // rate]; the band is empty, (0, 0), when an end is not finite or low is not below high (always
    // before the first prepare, whose maximum is 0). False when the band is unchanged; otherwise
    // stores it, bypasses the filter exactly when the band is empty, and returns true.
    bool SetFreqSelection(double a, double b);
    // The band as stored, Hz.
    double GetLowFrequency() const { return fLow; }
    double GetHighFrequency() const { return fHigh; }
    // Whether the band is empty, so the filter lets everything through.
    bool IsBypassed() const { return fBypass.load(std::memory_order_acquire); }

    // Builds the FFT tables (counted as one user), the window, the frame and the rings for the
    // device's channels and block length: the input ring holds 2·block + 2048 frames (it never
    // holds more than block + 2047), the output ring 2·block + 3072 (the start-up margin above
    // included). The stored
    // band is clamped into [0, half the rate] (0 when not above 0), the filter is bypassed exactly
    // when the band is then empty, and it counts as off before, so that a band kept through a
    // device restart comes back with its cross-fade. False, released, for an invalid format or a
    // refused allocation.
    bool PrepareAudioResources(const WKAudioInfo& deviceInfo);
    // Frees the rings, the frame and the window, bypasses, and gives the FFT tables back. Nothing
    // when not prepared.
    void ReleaseAudioResources();
    bool IsPrepared() const { return fPrepared; }

    // Filters one block in place on the audio thread. Without a change of bypass it runs
    // ApplyRTFilterSelf. When the filter turns off, the last F frames of the block cross-fade from
    // the filtered to the dry sound; when it turns on, the first block that the filter delivers
    // cross-fades over its first F frames from the dry to the filtered sound (the blocks before it
    // stay dry), F = ⌊max(0, "Engine.BornFadeDuration") · rate + 0.5⌋, at most the block. The dry
    // copy is a buffer of pool 1 of memory; without one the switch is immediate. A block whose
    // channels or length differ from the prepared ones, or any block before prepare, stays dry.
    // Returns true. (A dry block is left out of the filtered stream, whose lag stays as it was.)
    bool ApplyRTFilter(WTSampleBuffer<double>* buffer, WKAudioMemory* memory);
    // The filtering proper: a filter that starts (was bypassed, is not) empties its rings and
    // primes the output with half a frame of zeros; nothing more for an empty block or while
    // bypassed. Otherwise the block goes into the input ring, every whole frame there is filtered
    // into the output ring (half a frame kept back for the next), and the block is taken from the
    // output when it holds the block beyond the half frame still being overlapped (and, for the
    // first block after a start, the margin). Returns whether the block was filtered (else it
    // stays dry).
    bool ApplyRTFilterSelf(WTSampleBuffer<double>* buffer, bool wasBypassed, bool bypass);

private:
    // The band the audio thread reads, published whole through a sequence count.
    void PublishBand(double low, double high);
    void ReadBand(double* low, double* high) const;
    // Filters the frame buffer's channels in place.
    void FilterFrame();

    // Main thread.
    double fLow = 0.0;
    double fHigh = 0.0;
    double fMinimum = 0.0;
    double fMaximum = 0.0;
    bool fPrepared = false;
    // Shared with the audio thread.
    std::atomic<bool> fBypass{true};
    std::atomic<uint32_t> fBandSequence{0};
    std::atomic<double> fBandLow{0.0};
    std::atomic<double> fBandHigh{0.0};
    // The audio thread's, set up while it keeps out.
    bool fPreviousBypass = true;
    bool fFadeInPending = false;
    // Whether blocks come from the output ring since the last start.
    bool fDelivering = false;
    uint64_t fFirstDeliveryFrames = 0;
    double fBlockLow = 0.0;
    double fBlockHigh = 0.0;
    double fSampleRate = 0.0;
    uint32_t fChannelCount = 0;
    uint64_t fBlockFrames = 0;
    std::vector<double> fWindow;
    WTSampleBuffer<double> fFrame;
    WTSampleCircular<double> fInputRing;
    WTSampleCircular<double> fOutputRing;
};
