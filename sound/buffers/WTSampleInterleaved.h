#pragma once

#include <cstdint>

#include "sound/buffers/WKSampleRange.h"

template <typename T>
class WTSampleBuffer;

// Frames held as one block of interleaved samples (frame f, channel c at f × channels + c): the
// layout that sound-file readers deliver and writers consume. Instantiated for float and double.
// Nothing allocates after Allocate; nothing logs. The block stays below 2^32 bytes.
template <typename T>
class WTSampleInterleaved {
public:
    static constexpr uint64_t kMaxBlockBytes = 1ull << 32;

    // Empty: no block, all counts 0, rate 0, user flag 0.
    WTSampleInterleaved() = default;
    ~WTSampleInterleaved();
    WTSampleInterleaved(const WTSampleInterleaved&) = delete;
    WTSampleInterleaved& operator=(const WTSampleInterleaved&) = delete;

    // The same shape keeps the block (zeroed with clean) and stores the rate. Another shape frees
    // the block first; 0 × 0 then stores only the rate and returns false. A shape with no channel
    // or no frame holds no block. Refused (false, buffer empty) for a block of 2^32 bytes or more
    // and when the allocation fails.
    bool Allocate(uint32_t channels, uint64_t frames, double rate, bool clean);
    bool AllocateClean(uint32_t channels, uint64_t frames, double rate) {
        return Allocate(channels, frames, rate, true);
    }
    // Frees the block and resets everything except the user flag.
    void Free();
    // Zeroes the whole block.
    void Zeroset();

    uint64_t UsedMemory() const { return fUsedMemory; }
    bool IsEmpty() const { return fSampleCount == 0; }
    uint32_t ChannelCount() const { return fChannelCount; }
    uint64_t FrameCount() const { return fFrameCount; }
    uint64_t SampleCount() const { return fSampleCount; }
    double SampleRate() const { return fSampleRate; }
    // Frames ÷ rate in seconds; 0 without a positive rate.
    double BufferDuration() const;
    void SetUserFlag(int flag) { fUserFlag = flag; }
    int UserFlag() const { return fUserFlag; }

    // The first sample of the frame, or null without a block or beyond the last frame.
    T* FramePtr(uint64_t frame);
    const T* FramePtrConst(uint64_t frame) const;

    // Writes planar channels into columns of this buffer's frames, converting S to T; the channel
    // sets are walked in step as between planar buffers (destination channels over this buffer's
    // channels). False when either range fails its check.
    template <typename S>
    bool CopyCastInterleave(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                            const WKSampleRange& srcRange);

private:
    T* fData = nullptr;
    uint32_t fChannelCount = 0;
    uint64_t fFrameCount = 0;
    uint64_t fSampleCount = 0;
    double fSampleRate = 0.0;
    uint64_t fUsedMemory = 0;
    int fUserFlag = 0;
};

extern template class WTSampleInterleaved<float>;
extern template class WTSampleInterleaved<double>;
