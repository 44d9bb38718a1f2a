#include "sound/realtime/WKSoundBandPass.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <numeric>

#include "sound/fft/WKFFTs.h"
#include "sound/fft/WKSigFFT.h"
#include "sound/realtime/WKAudioMemory.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

WKSampleRange AllFrames(uint64_t start, uint64_t count) {
    return WKSampleRange{WKSampleRange::kAllChannels, start, count, false, kZKUnaryNormIntv};
}

// An end of the band clamped into [minimum, maximum]: the minimum when not above it.
double ClampFrequency(double f, double minimum, double maximum) {
    return f > minimum ? std::min(f, maximum) : minimum;
}

}  // namespace

WKSoundBandPass::WKSoundBandPass() = default;

WKSoundBandPass::~WKSoundBandPass() {
    ReleaseAudioResources();
}

void WKSoundBandPass::PublishBand(double low, double high) {
    // An odd count marks a write in progress. Each release store keeps the stores before it
    // before it, so a reader that sees a new end also sees the odd count.
    const uint32_t sequence = fBandSequence.load(std::memory_order_relaxed);
    fBandSequence.store(sequence + 1, std::memory_order_relaxed);
    fBandLow.store(low, std::memory_order_release);
    fBandHigh.store(high, std::memory_order_release);
    fBandSequence.store(sequence + 2, std::memory_order_release);
}

void WKSoundBandPass::ReadBand(double* low, double* high) const {
    uint32_t before = 0, after = 0;
    do {
        // Acquire loads keep the second count's load after both ends.
        before = fBandSequence.load(std::memory_order_acquire);
        *low = fBandLow.load(std::memory_order_acquire);
        *high = fBandHigh.load(std::memory_order_acquire);
        after = fBandSequence.load(std::memory_order_relaxed);
    } while (before != after || (before & 1) != 0);
}

bool WKSoundBandPass::SetFreqSelection(double a, double b) {
    double low = 0.0, high = 0.0;
    // Compared as "not below", so that a NaN end empties the band like an infinite one.
    if (std::isfinite(a) && std::isfinite(b)) {
        low = ClampFrequency(std::min(a, b), fMinimum, fMaximum);
        high = ClampFrequency(std::max(a, b), fMinimum, fMaximum);
    }
    if (!(low < high)) low = high = 0.0;
    if (low == fLow && high == fHigh) return false;
    fLow = low;
    fHigh = high;
    PublishBand(low, high);
    fBypass.store(!(low < high), std::memory_order_release);
    return true;
}

bool WKSoundBandPass::PrepareAudioResources(const WKAudioInfo& deviceInfo) {
    ReleaseAudioResources();
    if (deviceInfo.valid == 0 || deviceInfo.frameCount == 0) return false;
    WKSig::FFTPrepare(kFFTOrder);
    fPrepared = true;
    fSampleRate = deviceInfo.sampleRate;
    fChannelCount = deviceInfo.channelCount;
    fBlockFrames = deviceInfo.frameCount;
    fMinimum = 0.0;
    fMaximum = fSampleRate / 2.0;
    fLow = ClampFrequency(fLow, fMinimum, fMaximum);
    fHigh = ClampFrequency(fHigh, fMinimum, fMaximum);
    if (!(fLow < fHigh)) fLow = fHigh = 0.0;
    PublishBand(fLow, fHigh);
    fBypass.store(!(fLow < fHigh), std::memory_order_release);
    fPreviousBypass = true;
    fFadeInPending = false;

    fWindow.resize(kFrameLength);
    for (uint64_t i = 0; i < kFrameLength; ++i)
        fWindow[i] = std::fabs(std::sin(std::numbers::pi * double(i) / double(kFrameLength)));
    fWindow.front() = 0.0;
    fWindow.back() = 0.0;

    fFirstDeliveryFrames = fBlockFrames + 2 * kOverlap - std::gcd(fBlockFrames, kOverlap);
    fDelivering = false;
    const bool ok =
        fftHasTables(kFFTOrder) && fFrame.AllocateClean(fChannelCount, kFrameLength, fSampleRate) &&
        fInputRing.Allocate(fChannelCount, 2 * fBlockFrames + kFrameLength, fSampleRate) &&
        fOutputRing.Allocate(fChannelCount, 2 * fBlockFrames + kFrameLength + kOverlap,
                             fSampleRate) &&
        fOutputRing.PushZeros(kOverlap);
    if (!ok) ReleaseAudioResources();
    return ok;
}

void WKSoundBandPass::ReleaseAudioResources() {
    if (!fPrepared) return;
    fInputRing.Free();
    fOutputRing.Free();
    fFrame.Free();
    fWindow.clear();
    fWindow.shrink_to_fit();
    fBypass.store(true, std::memory_order_release);
    fPreviousBypass = true;
    fFadeInPending = false;
    fDelivering = false;
    fFirstDeliveryFrames = 0;
    fSampleRate = 0.0;
    fChannelCount = 0;
    fBlockFrames = 0;
    fPrepared = false;
    WKSig::FFTRelease();
}

void WKSoundBandPass::FilterFrame() {
    for (uint32_t c = 0; c < fChannelCount; ++c) {
        double* x = fFrame.SamplePtr(c, 0);
        for (uint64_t i = 0; i < kFrameLength; ++i) x[i] *= fWindow[i];
        rffts(x, kFFTOrder, 1);
        WKSig::FFTBandPass(x, kFFTOrder, fBlockLow, fBlockHigh, fSampleRate);
        riffts(x, kFFTOrder, 1);
        for (uint64_t i = 0; i < kFrameLength; ++i) x[i] *= fWindow[i];
    }
}

bool WKSoundBandPass::ApplyRTFilterSelf(WTSampleBuffer<double>* buffer, bool wasBypassed,
                                        bool bypass) {
    if (wasBypassed && !bypass) {
        fInputRing.Reset();
        fOutputRing.Reset();
        fOutputRing.PushZeros(kOverlap);
        fDelivering = false;
    }
    const uint64_t frames = buffer->FrameCount();
    if (bypass || frames == 0) return false;
    // Sized so that this never fails: a failure would drop a frame without notice.
    [[maybe_unused]] const bool pushed = fInputRing.PushFrames(*buffer, kWKSampleRangeAll, 0);
    assert(pushed);
    while (fInputRing.AvailableFrameCountToPeek() >= kFrameLength) {
        fInputRing.PeekFrames(&fFrame, kWKSampleRangeAll, kOverlap, false);
        FilterFrame();
        [[maybe_unused]] const bool added =
            fOutputRing.PushFrames(fFrame, kWKSampleRangeAll, kOverlap);
        assert(added);
    }
    // The half frame still being overlapped stays; the first block waits for the margin that
    // keeps every later block deliverable.
    const uint64_t needed = fDelivering ? frames + kOverlap : fFirstDeliveryFrames;
    if (fOutputRing.AvailableFrameCountToPeek() < needed) return false;
    fOutputRing.PeekFrames(buffer, AllFrames(0, frames), 0, false);
    fDelivering = true;
    return true;
}

bool WKSoundBandPass::ApplyRTFilter(WTSampleBuffer<double>* buffer, WKAudioMemory* memory) {
    // A shorter block filtered too would leave the input out of step with the hop the start-up
    // margin was made for, and a later block would find the output short.
    if (!fPrepared || buffer == nullptr || buffer->ChannelCount() != fChannelCount ||
        buffer->FrameCount() != fBlockFrames)
        return true;
    ReadBand(&fBlockLow, &fBlockHigh);
    // A band emptied after this block read the flag is the next block's bypass already.
    const bool bypass = fBypass.load(std::memory_order_acquire) || !(fBlockLow < fBlockHigh);
    const bool turnsOff = bypass && !fPreviousBypass;
    if (!bypass && fPreviousBypass) fFadeInPending = true;
    if (bypass) fFadeInPending = false;

    WTSampleBuffer<double>* dry = nullptr;
    if ((turnsOff || fFadeInPending) && memory != nullptr) {
        dry = memory->RetainWorkingBuffer(1);
        if (dry != nullptr && !(dry->SetWorkingChannelCount(fChannelCount, false) &&
                                dry->StackWorkingSubRange(0, buffer->FrameCount()) &&
                                dry->Copy(*buffer, kWKSampleRangeAll))) {
            memory->ReleaseWorkingBuffer(dry);
            dry = nullptr;
        }
    }
    const bool filtered = ApplyRTFilterSelf(buffer, fPreviousBypass, turnsOff ? false : bypass);
    if (turnsOff || (fFadeInPending && filtered)) {
        const double duration = std::max(0.0, WKSoundSettings::sShared.BornFadeDuration());
        const uint64_t fade =
            std::min(buffer->FrameCount(), uint64_t(std::floor(duration * fSampleRate + 0.5)));
        if (dry != nullptr && fade > 0) {
            if (turnsOff)
                buffer->CopyAddWithXFade(*dry, 1.0, 0.0,
                                         AllFrames(buffer->FrameCount() - fade, fade));
            else
                buffer->CopyAddWithXFade(*dry, 0.0, 1.0, AllFrames(0, fade));
        }
        fFadeInPending = false;
    }
    if (dry != nullptr) memory->ReleaseWorkingBuffer(dry);
    fPreviousBypass = bypass;
    return true;
}
