#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/containers/ZTArray.h"
#include "kernel/values/ZKConstants.h"
#include "sound/buffers/WKSampleRange.h"
#include "sound/signal/WKSigTables.h"

class WKGainMatrix;
class WKSampleRawPCMData;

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
    // Multiplies by gain (zero and unity by the gain epsilon: zeros and nothing).
    bool ApplyGain(double gain, const WKSampleRange& range);
    // Multiplies by a linear ramp from `from`, reaching `to` one frame after the range.
    bool ApplyGain(double from, double to, const WKSampleRange& range);
    // Multiplies by the fade curve from position `from` to `to` (limited to [0, 1]; NaN counts as
    // 0). A fade-out runs the same curve from 1 − from to 1 − to.
    bool ApplyFadeIn(double from, double to, const WKSampleRange& range);
    bool ApplyFadeIn(const ZKNormIntv& positions, const WKSampleRange& range);
    bool ApplyFadeOut(double from, double to, const WKSampleRange& range);
    bool ApplyFadeOut(const ZKNormIntv& positions, const WKSampleRange& range);
    // White noise of min(level, 1); a level not above the gain epsilon gives zeros.
    bool FillWithNoise(double level, const WKSampleRange& range);

    // Measures, changing no mark. Stores the peak absolute value of the k-th channel of the range
    // into (*levels)[k] for k below the array's length, and *over (when given) = some level stored
    // is above 1. False (over untouched) for a null or empty array or a failed check; with no
    // frames over becomes false and the array keeps its values.
    bool GetMaxLevels(ZTArray<T>* levels, bool* over, const WKSampleRange& range) const;
    // Every sample of the range within tolerance of 0; true for no frames, false for a failed
    // check or a tolerance that is not ≥ 0.
    bool IsAlmostZero(const WKSampleRange& range, T tolerance) const;

    // Operations between two ranges: the destination is this buffer. Channel sets are walked in
    // step (all with all pairs channel i with i; all with one pairs the first of the set with the
    // one); the frames worked on are the smaller count. The forms with one range use it on both
    // sides.
    //
    // Moves the range's samples by shift frames; a start that would go below the window or a
    // normalised range moves nothing.
    bool Move(int shift, const WKSampleRange& range) { return Move(range.Shifted(shift), range); }
    // Copies within this buffer, allowing overlap.
    bool Move(const WKSampleRange& destRange, const WKSampleRange& srcRange) {
        return LowCopy(CopyKind::kCopy, *this, destRange, srcRange);
    }
    // Copies; ranges of one buffer must not overlap unless they are the same.
    bool Copy(const WTSampleBuffer& src, const WKSampleRange& range) {
        return Copy(src, range, range);
    }
    bool Copy(const WTSampleBuffer& src, const WKSampleRange& destRange,
              const WKSampleRange& srcRange) {
        return LowCopy(CopyKind::kCopy, src, destRange, srcRange);
    }
    // dest[k] += src[k].
    bool CopyAdd(const WTSampleBuffer& src, const WKSampleRange& range) {
        return CopyAdd(src, range, range);
    }
    bool CopyAdd(const WTSampleBuffer& src, const WKSampleRange& destRange,
                 const WKSampleRange& srcRange) {
        return LowCopy(CopyKind::kAddGain, src, destRange, srcRange, 1.0);
    }
    // dest[k] = src[n − 1 − k].
    bool CopyReversed(const WTSampleBuffer& src, const WKSampleRange& range) {
        return CopyReversed(src, range, range);
    }
    bool CopyReversed(const WTSampleBuffer& src, const WKSampleRange& destRange,
                      const WKSampleRange& srcRange) {
        return LowCopy(CopyKind::kReversed, src, destRange, srcRange);
    }
    // dest[k] = src[k] × gain.
    bool CopyWithGain(const WTSampleBuffer& src, double gain, const WKSampleRange& range) {
        return CopyWithGain(src, gain, range, range);
    }
    bool CopyWithGain(const WTSampleBuffer& src, double gain, const WKSampleRange& destRange,
                      const WKSampleRange& srcRange) {
        return LowCopy(CopyKind::kGain, src, destRange, srcRange, gain);
    }
    // dest[k] += src[k] × gain; a zero gain leaves the destination's samples (not its marks).
    bool CopyAddWithGain(const WTSampleBuffer& src, double gain, const WKSampleRange& range) {
        return CopyAddWithGain(src, gain, range, range);
    }
    bool CopyAddWithGain(const WTSampleBuffer& src, double gain, const WKSampleRange& destRange,
                         const WKSampleRange& srcRange) {
        return LowCopy(CopyKind::kAddGain, src, destRange, srcRange, gain);
    }
    // dest[k] = (1 − w_k)·src[k] + w_k·dest[k], w the fade curve from position `from` to `to`:
    // from 0 to 1 the result moves from the source to the destination's own samples.
    bool CopyAddWithXFade(const WTSampleBuffer& src, double from, double to,
                          const WKSampleRange& range) {
        return CopyAddWithXFade(src, from, to, range, range);
    }
    bool CopyAddWithXFade(const WTSampleBuffer& src, double from, double to,
                          const WKSampleRange& destRange, const WKSampleRange& srcRange) {
        return LowCopy(CopyKind::kXFade, src, destRange, srcRange, from, to);
    }
    bool CopyAddWithXFade(const WTSampleBuffer& src, const ZKNormIntv& positions,
                          const WKSampleRange& range) {
        return CopyAddWithXFade(src, positions.begin, positions.end, range, range);
    }
    bool CopyAddWithXFade(const WTSampleBuffer& src, const ZKNormIntv& positions,
                          const WKSampleRange& destRange, const WKSampleRange& srcRange) {
        return CopyAddWithXFade(src, positions.begin, positions.end, destRange, srcRange);
    }
    // Every channel pair of the walk equal within tolerance (0: byte for byte); true for no
    // frames, false for a failed check or a tolerance that is not ≥ 0. Changes no mark.
    bool IsAlmostEqual(const WTSampleBuffer& other, const WKSampleRange& range, T tolerance) const {
        return IsAlmostEqual(other, range, range, tolerance);
    }
    bool IsAlmostEqual(const WTSampleBuffer& other, const WKSampleRange& range1,
                       const WKSampleRange& range2, T tolerance) const;
    // Mixes through the matrix: dest channel i += Σ_j matrix(i, j) · src channel j, skipping the
    // coefficients within the gain epsilon of 0. Both ranges must select all channels, this
    // buffer's working channels must be the matrix's rows and the source's its columns, and the
    // matrix must hold its rows × columns coefficients. Every destination channel loses its mark.
    bool CopyAddWithMatrix(const WTSampleBuffer& src, const WKGainMatrix& matrix,
                           const WKSampleRange& range) {
        return CopyAddWithMatrix(src, matrix, range, range);
    }
    bool CopyAddWithMatrix(const WTSampleBuffer& src, const WKGainMatrix& matrix,
                           const WKSampleRange& destRange, const WKSampleRange& srcRange);

    // Converts element by element: double to float rounds to nearest, float to double is exact.
    template <typename S>
    bool CopyCast(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                  const WKSampleRange& srcRange);

    // Takes column j of an interleaved buffer's frames into each paired channel, converting S to
    // T as CopyCast does; the source range is checked against the interleaved shape.
    template <typename S>
    bool CopyCastDeinterleave(const WTSampleInterleaved<S>& src, const WKSampleRange& destRange,
                              const WKSampleRange& srcRange);

    // Converts column j of a raw PCM view's frames into each paired channel; the source range is
    // checked against the view's channels and frames. False when the view's encoding does not
    // convert, after the channels before it were converted.
    bool CopyCastDeinterleavePCMData(const WKSampleRawPCMData& src, const WKSampleRange& range) {
        return CopyCastDeinterleavePCMData(src, range, range);
    }
    bool CopyCastDeinterleavePCMData(const WKSampleRawPCMData& src, const WKSampleRange& destRange,
                                     const WKSampleRange& srcRange);

    // Resamples the source range into the destination range: destination frame k takes the
    // source at start + phase + k·step (for a negative step start + body + phase + k·step,
    // reading backwards from the body's end), body = ceil(|step| × destination frames). The source
    // range must hold the body, and the kResampleBorder frames on each side of it must lie inside
    // the source's blocks (they may lie outside its window). False, leaving the destination, when a
    // check fails, the phase is not in [0, 1) or the step is not finite or its body does not fit
    // 63 bits. A body below 2 zero-fills the destination range. Without kResampleNoCopy a step
    // within the gain epsilon of ±1 copies (forwards or backwards) from the nearest frame and
    // sets *copied; otherwise the phase snaps to a frame within 0.00001 and flags & 0xF is the
    // resampler's quality. *copied (when given) is written unless the body was below 2.
    template <typename S>
    bool CopyCastResample(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                          const WKSampleRange& srcRange, double step, double phase, uint32_t flags,
                          bool* copied);
    // Interpolates even at a step of ±1.
    static constexpr uint32_t kResampleNoCopy = 0x100;
    static constexpr uint32_t kResampleQualityMask = 0xF;
    // The frames a resampled source needs beyond its body on each side.
    static constexpr uint64_t kResampleBorder = WKSig::kResampleBorderFrames;
    static uint64_t GetSourceBorderFrameCountNeededToResample() { return kResampleBorder; }
    // The source frames that resampling the working window at step needs: body = ceil(|step| ×
    // frames), border, total = body + 2 × border. False (each 0) when the step is not finite or
    // the total does not fit 63 bits.
    bool ComputeSourceFrameCountNeededToResample(double step, uint64_t* border, uint64_t* body,
                                                 uint64_t* total) const;

private:
    enum class CopyKind { kCopy, kReversed, kGain, kAddGain, kXFade };

    uint64_t AllChannelsMask() const;
    void ClearMark(uint32_t channel) { fKnownZero &= ~(uint64_t{1} << channel); }
    void ClearAllMarks() { fKnownZero = 0; }
    T* Block(uint32_t channel) const { return fBlocks[channel]; }
    // Checks the range and hands work(first sample, frames) each channel of it, after clearing
    // the channel's mark; true at once for no frames.
    template <typename Work>
    bool ForEachChannel(const WKSampleRange& range, Work work);
    // The same for measuring, marks untouched: work(index in the set, first sample, frames) →
    // false stops the walk and is the result.
    template <typename Work>
    bool AllChannels(const WKSampleRange& range, Work work) const;
    // Checks destRange against this buffer and srcRange against src into *d and *s.
    template <typename Src>
    bool CheckPair(const Src& src, const WKSampleRange& destRange, const WKSampleRange& srcRange,
                   WKSampleRange* d, WKSampleRange* s) const;
    // The walk of resolved ranges over a source of srcChannels channels: clears the marks of the
    // destination channels, then hands work(destination sample, source channel, frames) each
    // channel pair; false from work stops the walk and is the result. True at once for no frames.
    template <typename Work>
    bool WalkResolved(const WKSampleRange& d, const WKSampleRange& s, uint32_t srcChannels,
                      Work work);
    // Checks both ranges against this buffer and a source of `stride` interleaved channels and
    // hands convert(destination sample, source start frame, source channel, frames) each channel
    // pair, as WalkResolved.
    template <typename Src, typename Convert>
    bool LowDeinterleave(const Src& src, uint32_t stride, const WKSampleRange& destRange,
                         const WKSampleRange& srcRange, Convert convert);
    // Checks both ranges and hands work(destination sample, source sample, frames) each channel
    // pair of the walk, as WalkResolved.
    template <typename S, typename Work>
    bool PairWalk(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                  const WKSampleRange& srcRange, Work work);
    // The source sample of a resolved range's frame 0 in a channel.
    const T* SourceAt(uint32_t channel, const WKSampleRange& s) const {
        return Block(channel) + fCurrent.start + s.startFrame;
    }
    // The copies between two buffers of this type: checks both ranges and runs the kind's kernel
    // on every channel pair with the parameters a and b (gains, fade positions) as it needs them.
    bool LowCopy(CopyKind kind, const WTSampleBuffer& src, const WKSampleRange& destRange,
                 const WKSampleRange& srcRange, double a = 0.0, double b = 0.0);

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
