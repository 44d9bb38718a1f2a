#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/values/ZKConstants.h"
#include "sound/buffers/WKSampleRange.h"

// A planar multichannel sample buffer: one heap block per channel, instantiated for float (sound
// data) and double (real-time work). A working set narrows what operations see: a working channel
// count and a stack of working windows, each relative to the one below. Operations take
// WKSampleRange values relative to the current window, return false on a failed check or a shape
// mismatch (leaving the buffer unchanged), never log and never allocate: only Allocate does, so
// the real-time path can use everything else.
//
// Known-zero marks remember the channels that hold only zeros over the current window, so that
// clearing silent channels again costs nothing; a mark may be missing for a zero channel but is
// never set for a channel that is not zero.
//
// Limits: at most 64 channels (one mark bit each) and channel blocks below 2^32 bytes.
template <typename T>
class WTSampleInterleaved;

template <typename T>
class WTSampleBuffer {
public:
    // A window: an absolute frame offset into every block and a frame count.
    struct TSubRange {
        uint64_t start = 0;
        uint64_t count = 0;
        friend bool operator==(const TSubRange&, const TSubRange&) = default;
    };
    static TSubRange TSubRangeMake(uint64_t start, uint64_t count) { return {start, count}; }

    static constexpr uint32_t kMaxChannelCount = 64;
    static constexpr uint64_t kMaxBlockBytes = 1ull << 32;
    // The base range and up to nine windows on it.
    static constexpr size_t kMaxStackedRanges = 10;

    // Empty: no channels, base and current range (0, 0), rate 0.
    WTSampleBuffer();
    ~WTSampleBuffer();
    WTSampleBuffer(const WTSampleBuffer&) = delete;
    WTSampleBuffer& operator=(const WTSampleBuffer&) = delete;

    // Gives the buffer channels × frames samples at the rate. The same shape keeps the blocks:
    // the working set is reset, and with clean every channel is zeroed and marked, else every mark
    // is cleared. Another shape frees the blocks first; 0 × 0 then stores only the rate and returns
    // false. Refused (false, buffer empty) above 64 channels, for a channel block of 2^32 bytes or
    // more, and when an allocation fails. With clean the blocks are zero-filled and marked.
    bool Allocate(uint32_t channels, uint64_t frames, double rate, bool clean);
    bool AllocateClean(uint32_t channels, uint64_t frames, double rate) {
        return Allocate(channels, frames, rate, true);
    }
    // Frees the blocks and resets everything except the user flag.
    void Free();

    // Bytes held by the blocks.
    uint64_t UsedMemory() const { return fUsedMemory; }
    double SampleRate() const { return fSampleRate; }
    // True when there is no working channel or no working frame.
    bool IsEmpty() const { return fWorkingChannels == 0 || fCurrent.count == 0; }
    uint32_t ChannelCount() const { return fWorkingChannels; }
    uint32_t TotalChannelCount() const { return static_cast<uint32_t>(fBlocks.size()); }
    uint64_t FrameCount() const { return fCurrent.count; }
    uint64_t TotalFrameCount() const { return fStack.front().count; }
    // The current window's absolute start.
    uint64_t RealFramePosition() const { return fCurrent.start; }
    uint64_t SampleCount() const { return fWorkingChannels * fCurrent.count; }
    // Working frames ÷ rate in seconds; 0 without a positive rate.
    double BufferDuration() const;
    void SetUserFlag(int flag) { fUserFlag = flag; }
    int UserFlag() const { return fUserFlag; }
    // Whether the channel is marked as holding only zeros over the current window.
    bool IsChannelKnownZero(uint32_t channel) const;

    // The sample at the window's start + frame of a working channel, or null outside the working
    // set. Clears the channel's known-zero mark, since the caller is expected to write.
    T* SamplePtr(uint32_t channel, uint64_t frame);
    // The same for reading; the marks stay.
    const T* SamplePtrConst(uint32_t channel, uint64_t frame) const;

    // With clamp false refused when n exceeds the total channel count; otherwise the working count
    // becomes min(n, total).
    bool SetWorkingChannelCount(uint32_t n, bool clamp);
    // Back to the total; returns it.
    uint32_t ResetWorkingChannelCount();

    // Pushes the window (start, count) of the current window; refused when 10 ranges are stacked
    // (base included) or when it does not fit the current window. The marks stay.
    bool StackWorkingSubRange(uint64_t start, uint64_t count);
    // The same with fractions of the current window.
    bool StackWorkingSubRange(const ZKNormIntv& intv);
    // Pops back to the window below; refused at the base range. A window of another size clears
    // the marks.
    bool UnstackWorkingSubRange();
    // Drops every window above the base.
    void ResetAllWorkingSubRanges();
    // Takes a copy of other's windows (refused when the total frame counts differ). The marks stay
    // only when the new current window lies within the old one.
    bool CopyWorkingSubRanges(const WTSampleBuffer& other);

    // Operations on one range. Every channel written loses its mark first.
    //
    // Zeroes the range, skipping channels already marked; a range covering the whole window marks
    // its channels.
    bool Zeroset(const WKSampleRange& range);
    // Reverses the order of the range's samples in each channel.
    bool Reverse(const WKSampleRange& range);
    // With low < high, clamps each sample into [low, high] (compared in T; NaN stays); otherwise
    // changes nothing.
    bool ApplyClip(double low, double high, const WKSampleRange& range);

    // Operations between two ranges: the destination is this buffer. Channel sets are walked in
    // step (all with all pairs channel i with i; all with one pairs the first of the set with the
    // one); the frames worked on are the smaller count. The forms with one range use it on both
    // sides.
    //
    // Moves the range's samples by shift frames; a start that would go below the window or a
    // normalised range moves nothing.
    bool Move(int shift, const WKSampleRange& range);
    // Copies within this buffer, allowing overlap.
    bool Move(const WKSampleRange& destRange, const WKSampleRange& srcRange);
    // Copies; ranges of one buffer must not overlap unless they are the same.
    bool Copy(const WTSampleBuffer& src, const WKSampleRange& range);
    bool Copy(const WTSampleBuffer& src, const WKSampleRange& destRange,
              const WKSampleRange& srcRange);
    // dest[k] += src[k].
    bool CopyAdd(const WTSampleBuffer& src, const WKSampleRange& range);
    bool CopyAdd(const WTSampleBuffer& src, const WKSampleRange& destRange,
                 const WKSampleRange& srcRange);
    // dest[k] = src[n − 1 − k].
    bool CopyReversed(const WTSampleBuffer& src, const WKSampleRange& range);
    bool CopyReversed(const WTSampleBuffer& src, const WKSampleRange& destRange,
                      const WKSampleRange& srcRange);
    // Converts element by element: double to float rounds to nearest, float to double is exact.
    template <typename S>
    bool CopyCast(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                  const WKSampleRange& srcRange);

    // Takes column j of an interleaved buffer's frames into each paired channel, converting S to
    // T as CopyCast does; the source range is checked against the interleaved shape.
    template <typename S>
    bool CopyCastDeinterleave(const WTSampleInterleaved<S>& src, const WKSampleRange& destRange,
                              const WKSampleRange& srcRange);

private:
    enum class CopyKind { kMove, kCopy, kAdd, kReversed };

    uint64_t AllChannelsMask() const;
    void ClearMark(uint32_t channel) { fKnownZero &= ~(uint64_t{1} << channel); }
    void ClearAllMarks() { fKnownZero = 0; }
    T* Block(uint32_t channel) const { return fBlocks[channel]; }
    template <typename S, typename Work>
    bool PairWalk(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                  const WKSampleRange& srcRange, Work work);
    bool LowCopy(CopyKind kind, const WTSampleBuffer& src, const WKSampleRange& destRange,
                 const WKSampleRange& srcRange);

    template <typename>
    friend class WTSampleBuffer;

    std::vector<T*> fBlocks;
    uint32_t fWorkingChannels = 0;
    TSubRange fCurrent;
    std::vector<TSubRange> fStack;
    uint64_t fKnownZero = 0;
    double fSampleRate = 0.0;
    uint64_t fUsedMemory = 0;
    int fUserFlag = 0;
};

extern template class WTSampleBuffer<float>;
extern template class WTSampleBuffer<double>;
