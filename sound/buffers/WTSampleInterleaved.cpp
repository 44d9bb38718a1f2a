/*
 * Owns one malloc or calloc block of interleaved samples and fills it from planar buffers.
 * Allocate decides whether the block can be reused, and the counts, byte size and pointer are set
 * together, so the other methods can rely on them agreeing. CopyCastInterleave checks both ranges,
 * pairs source with destination channels and hands each pair to WKSig as one strided copy.
 */
#include "sound/buffers/WTSampleInterleaved.h"

#include <cstdlib>
#include <cstring>

#include "sound/buffers/WTSampleBuffer.h"
#include "sound/signal/WKSig.h"

template <typename T>
WTSampleInterleaved<T>::~WTSampleInterleaved() {
    std::free(fData);
}

// A change of shape frees the old block before the new one is checked, so a refused request also
// loses the previous samples. A shape such as 0 × 5 succeeds with its counts stored and a null
// block.
template <typename T>
bool WTSampleInterleaved<T>::Allocate(uint32_t channels, uint64_t frames, double rate, bool clean) {
    // An empty request is never a shape to keep, even on an empty buffer.
    const bool none = channels == 0 && frames == 0;
    if (!none && channels == fChannelCount && frames == fFrameCount) {
        if (clean) Zeroset();
        fSampleRate = rate;
        return true;
    }
    Free();
    if (none) {
        fSampleRate = rate;
        return false;
    }
    // Block sizes are 32-bit quantities, and the product must not wrap on the way.
    uint64_t samples = 0;
    uint64_t bytes = 0;
    // Both products are tested for wrapping before the size limit is applied. For stereo float,
    // 536870912 frames make exactly 2^32 bytes and are refused, while one frame fewer fits.
    if (__builtin_mul_overflow(frames, uint64_t{channels}, &samples) ||
        __builtin_mul_overflow(samples, sizeof(T), &bytes) || bytes >= kMaxBlockBytes)
        return false;
    if (bytes > 0) {
        fData = static_cast<T*>(clean ? std::calloc(samples, sizeof(T)) : std::malloc(bytes));
        if (fData == nullptr) return false;
    }
    // The fields are stored only once the block exists; until here they hold the empty state left
    // by Free.
    fChannelCount = channels;
    fFrameCount = frames;
    fSampleCount = samples;
    fSampleRate = rate;
    fUsedMemory = bytes;
    return true;
}

template <typename T>
void WTSampleInterleaved<T>::Free() {
    // The counts decide, not the pointer, because a shape with only one zero count holds no block
    // but still has to be reset.
    if (fChannelCount == 0 && fFrameCount == 0) return;
    std::free(fData);
    fData = nullptr;
    fChannelCount = 0;
    fFrameCount = 0;
    fSampleCount = 0;
    fSampleRate = 0.0;
    fUsedMemory = 0;
}

template <typename T>
void WTSampleInterleaved<T>::Zeroset() {
    if (fData != nullptr) std::memset(fData, 0, fUsedMemory);
}

template <typename T>
double WTSampleInterleaved<T>::BufferDuration() const {
    return fSampleRate > 0.0 ? static_cast<double>(fFrameCount) / fSampleRate : 0.0;
}

// Frames are fChannelCount samples apart, so frame 3 of a stereo buffer starts at sample 6.
template <typename T>
T* WTSampleInterleaved<T>::FramePtr(uint64_t frame) {
    if (fData == nullptr || frame >= fFrameCount) return nullptr;
    return fData + frame * fChannelCount;
}

template <typename T>
const T* WTSampleInterleaved<T>::FramePtrConst(uint64_t frame) const {
    if (fData == nullptr || frame >= fFrameCount) return nullptr;
    return fData + frame * fChannelCount;
}

template <typename T>
template <typename S>
bool WTSampleInterleaved<T>::CopyCastInterleave(const WTSampleBuffer<S>& src,
                                                const WKSampleRange& destRange,
                                                const WKSampleRange& srcRange) {
    WKSampleRange d = destRange;
    WKSampleRange s = srcRange;
    if (!WKSampleRangeCheck("CopyCastInterleave", "destination range", &d, *this) ||
        !WKSampleRangeCheck("CopyCastInterleave", "source range", &s, src))
        return false;
    const uint64_t n = std::min(d.frameCount, s.frameCount);
    // Leaving here keeps pointer arithmetic away from a buffer that may have no block.
    if (n == 0) return true;
    const WKSampleChannelPairs pairs =
        WKSampleRangePairChannels(d, fChannelCount, s, src.ChannelCount());
    for (uint32_t i = 0; i < pairs.count; ++i) {
        // The destination pointer addresses the first sample of the start frame, and the column is
        // passed separately. In a stereo buffer with start frame 10 the base is sample 20, so
        // channel 1 is written to samples 21, 23, 25 and so on.
        WKSig::CopyCastInterleave(fData + d.startFrame * fChannelCount,
                                  src.SamplePtrConst(pairs.srcFirst + i, s.startFrame),
                                  pairs.destFirst + i, fChannelCount, n);
    }
    return true;
}

template class WTSampleInterleaved<float>;
template class WTSampleInterleaved<double>;
// Instantiating the class does not instantiate its member templates, so each pair of sample types
// needs its own line here.
template bool WTSampleInterleaved<float>::CopyCastInterleave(const WTSampleBuffer<float>&,
                                                             const WKSampleRange&,
                                                             const WKSampleRange&);
template bool WTSampleInterleaved<float>::CopyCastInterleave(const WTSampleBuffer<double>&,
                                                             const WKSampleRange&,
                                                             const WKSampleRange&);
template bool WTSampleInterleaved<double>::CopyCastInterleave(const WTSampleBuffer<float>&,
                                                              const WKSampleRange&,
                                                              const WKSampleRange&);
template bool WTSampleInterleaved<double>::CopyCastInterleave(const WTSampleBuffer<double>&,
                                                              const WKSampleRange&,
                                                              const WKSampleRange&);
