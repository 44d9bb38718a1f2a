/*
 * Stores the samples of each channel in a heap block of its own and edits, measures, copies, mixes
 * and resamples them inside the current window, the top of a stack of nested windows. Operations
 * that take a range resolve it first, and a bad one fails before a sample is touched. Edits then
 * go through ForEachChannel, measurements through AllChannels and copies through CheckPair and
 * WalkResolved. One bit per channel says that its current window is known to be zero: writing or
 * widening the window clears it, and only a clean Allocate or a whole-window Zeroset sets it.
 */
#include "sound/buffers/WTSampleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "sound/buffers/WTSampleInterleaved.h"
#include "sound/signal/WKGainMatrix.h"
#include "sound/signal/WKSampleRawPCMData.h"
#include "sound/signal/WKSig.h"
#include "sound/signal/WKSigPCM.h"
#include "sound/signal/WKSigTables.h"

namespace {

// The channels a resolved range selects among `working` channels: all of them, or the one.
struct ChannelSet {
    uint32_t first;
    uint32_t count;
};

// The range must have passed WKSampleRangeCheck: a single channel is returned as it stands,
// without comparing it with working.
ChannelSet ChannelsOf(const WKSampleRange& range, uint32_t working) {
    if (range.channel == WKSampleRange::kAllChannels) return {0, working};
    return {range.channel, 1};
}

}  // namespace

template <typename T>
WTSampleBuffer<T>::WTSampleBuffer() {
    // With the full depth reserved, stacking windows later does not reallocate. The bottom entry
    // stands for the whole buffer and is not popped, so front() and back() can be read at any
    // time.
    fStack.reserve(kMaxStackedRanges);
    fStack.push_back(TSubRange{});
}

template <typename T>
WTSampleBuffer<T>::~WTSampleBuffer() {
    for (T* block : fBlocks) std::free(block);
}

template <typename T>
uint64_t WTSampleBuffer<T>::AllChannelsMask() const {
    const size_t channels = fBlocks.size();
    // Shifting a 64-bit value by 64 is undefined, so the full mask is written out. Six channels
    // give 0x3F.
    return channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels) - 1;
}

template <typename T>
bool WTSampleBuffer<T>::Allocate(uint32_t channels, uint64_t frames, double rate, bool clean) {
    // An empty request is never a shape to keep, even on an empty buffer.
    const bool none = channels == 0 && frames == 0;
    // A request for the shape already held keeps the blocks and only resets the working state.
    // Without clean the old samples stay, so nothing may be claimed about them and the marks go.
    if (!none && channels == TotalChannelCount() && frames == TotalFrameCount()) {
        fWorkingChannels = channels;
        fSampleRate = rate;
        ResetAllWorkingSubRanges();
        if (clean) {
            // With 0 frames the block pointers are null, which memset must not receive.
            if (frames > 0)
                for (T* block : fBlocks) std::memset(block, 0, frames * sizeof(T));
            fKnownZero = AllChannelsMask();
        } else {
            ClearAllMarks();
        }
        return true;
    }
    // The old blocks go before the new sizes are checked. A refused or failed request therefore
    // leaves the buffer empty, and old and new samples do not take up memory together.
    Free();
    if (none) {
        fSampleRate = rate;
        return false;
    }
    // The marks hold one bit per channel and block sizes are 32-bit quantities; the product
    // frames × channels × size must not wrap either.
    uint64_t blockBytes = 0;
    uint64_t usedMemory = 0;
    if (channels > kMaxChannelCount || __builtin_mul_overflow(frames, sizeof(T), &blockBytes) ||
        blockBytes >= kMaxBlockBytes ||
        __builtin_mul_overflow(blockBytes, uint64_t{channels}, &usedMemory))
        return false;
    fBlocks.assign(channels, nullptr);
    if (frames > 0) {
        // The pointers were all set to null first, so the failure path can free the whole list:
        // free ignores the entries not yet obtained.
        for (T*& block : fBlocks) {
            // Both branches use the C heap because the blocks are released with free. All-zero
            // bytes read as 0.0 in either sample type, so calloc is enough for a clean block.
            block =
                static_cast<T*>(clean ? std::calloc(frames, sizeof(T)) : std::malloc(blockBytes));
            if (block == nullptr) {
                for (T* obtained : fBlocks) std::free(obtained);
                fBlocks.clear();
                return false;
            }
        }
    }
    fWorkingChannels = channels;
    fCurrent = TSubRangeMake(0, frames);
    // Empty windows may have been stacked on an empty buffer, which Free leaves alone.
    fStack.resize(1);
    fStack.front() = fCurrent;
    fKnownZero = clean ? AllChannelsMask() : 0;
    fSampleRate = rate;
    fUsedMemory = usedMemory;
    return true;
}

template <typename T>
void WTSampleBuffer<T>::Free() {
    // A buffer with frames but no channels still has a shape to drop, hence the second test. An
    // empty one returns here and keeps its sample rate and any windows stacked on it.
    if (fBlocks.empty() && TotalFrameCount() == 0) return;
    for (T* block : fBlocks) std::free(block);
    fBlocks.clear();
    fStack.resize(1);
    fStack.front() = TSubRange{};
    fWorkingChannels = 0;
    fCurrent = TSubRange{};
    fSampleRate = 0.0;
    fKnownZero = 0;
    fUsedMemory = 0;
}

template <typename T>
double WTSampleBuffer<T>::BufferDuration() const {
    // This measures the current window, not the whole buffer: 22050 frames at a rate of 44100 give
    // 0.5. A rate of 0, below 0 or NaN gives 0 without dividing.
    return fSampleRate > 0.0 ? static_cast<double>(fCurrent.count) / fSampleRate : 0.0;
}

template <typename T>
bool WTSampleBuffer<T>::IsChannelKnownZero(uint32_t channel) const {
    // The channel is tested first because a shift by 64 or more is undefined. False means "not
    // known", not that some sample differs from zero.
    return channel < 64 && ((fKnownZero >> channel) & 1u) != 0;
}

template <typename T>
T* WTSampleBuffer<T>::SamplePtr(uint32_t channel, uint64_t frame) {
    if (channel >= fWorkingChannels || frame >= fCurrent.count) return nullptr;
    // The caller may write through the pointer at any later time, so the mark goes now. A pointer
    // kept across a Zeroset must be asked for again before writing, because Zeroset may set the
    // mark once more.
    ClearMark(channel);
    return Block(channel) + fCurrent.start + frame;
}

template <typename T>
const T* WTSampleBuffer<T>::SamplePtrConst(uint32_t channel, uint64_t frame) const {
    // The frame count itself is already out of range, so an empty window gives null for every
    // frame. The mark stays, as a const pointer does not change samples.
    if (channel >= fWorkingChannels || frame >= fCurrent.count) return nullptr;
    return Block(channel) + fCurrent.start + frame;
}

template <typename T>
bool WTSampleBuffer<T>::SetWorkingChannelCount(uint32_t n, bool clamp) {
    // Without clamp, a count above the allocated channels is refused and the old count stays; with
    // it, asking for 8 of 6 gives 6. No block is freed, so channels left out keep their samples
    // and can be brought back.
    if (!clamp && n > TotalChannelCount()) return false;
    fWorkingChannels = std::min(n, TotalChannelCount());
    return true;
}

template <typename T>
uint32_t WTSampleBuffer<T>::ResetWorkingChannelCount() {
    fWorkingChannels = TotalChannelCount();
    return fWorkingChannels;
}

template <typename T>
bool WTSampleBuffer<T>::StackWorkingSubRange(uint64_t start, uint64_t count) {
    // The start is compared before it is subtracted, so the difference cannot wrap below 0.
    if (fStack.size() >= kMaxStackedRanges || start > fCurrent.count ||
        count > fCurrent.count - start)
        return false;
    // The start is given relative to the current window but stored relative to the blocks: 20
    // frames from 10, in a window that starts at 100, are stored as start 110, count 20. The marks
    // stay, since a part of a zero window is zero too.
    fCurrent = TSubRangeMake(fCurrent.start + start, count);
    fStack.push_back(fCurrent);
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::StackWorkingSubRange(const ZKNormIntv& intv) {
    if (fStack.size() >= kMaxStackedRanges) return false;
    uint64_t start = 0;
    uint64_t count = 0;
    // The fractions refer to the current window, so stacking 0.5 to 1 twice on 800 frames leaves
    // the last 200.
    if (!WKGetBufferSubIndexes(intv, fCurrent.count, &start, &count)) return false;
    return StackWorkingSubRange(start, count);
}

template <typename T>
bool WTSampleBuffer<T>::UnstackWorkingSubRange() {
    if (fStack.size() <= 1) return false;
    const uint64_t popped = fCurrent.count;
    fStack.pop_back();
    fCurrent = fStack.back();
    // A window lies inside the one below it, so equal counts mean the same window and the marks
    // still hold. A larger window brings back frames about which nothing is known.
    if (fCurrent.count != popped) ClearAllMarks();
    return true;
}

template <typename T>
void WTSampleBuffer<T>::ResetAllWorkingSubRanges() {
    if (fStack.size() <= 1) return;
    const uint64_t previous = fCurrent.count;
    fStack.resize(1);
    fCurrent = fStack.front();
    // Only the window left and the whole buffer matter here; the windows between them are dropped
    // unread.
    if (fCurrent.count != previous) ClearAllMarks();
}

template <typename T>
bool WTSampleBuffer<T>::CopyWorkingSubRanges(const WTSampleBuffer& other) {
    // The stack holds frame positions within the blocks, so it fits only a buffer of the same
    // length. The channel counts may differ.
    if (TotalFrameCount() != other.TotalFrameCount()) return false;
    const TSubRange previous = fCurrent;
    // Both stacks hold at most kMaxStackedRanges entries, all reserved: no allocation.
    fStack.assign(other.fStack.begin(), other.fStack.end());
    fCurrent = fStack.back();
    // A window of a zero window is zero; anything wider may not be.
    if (fCurrent.start < previous.start ||
        fCurrent.start + fCurrent.count > previous.start + previous.count)
        ClearAllMarks();
    return true;
}

template <typename T>
template <typename Work>
bool WTSampleBuffer<T>::ForEachChannel(const WKSampleRange& range, Work work) {
    // The range is resolved on a copy, so the caller's range can be used again on a buffer or
    // window of another size.
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("ForEachChannel", "range", &r, *this)) return false;
    if (r.frameCount == 0) return true;
    const ChannelSet set = ChannelsOf(r, fWorkingChannels);
    for (uint32_t c = set.first; c < set.first + set.count; ++c) {
        // The mark goes whatever work is about to write. A mark lost without need costs one memset
        // later, while a wrong one would make Zeroset skip samples that are not zero.
        ClearMark(c);
        work(Block(c) + fCurrent.start + r.startFrame, r.frameCount);
    }
    return true;
}

template <typename T>
template <typename Work>
bool WTSampleBuffer<T>::AllChannels(const WKSampleRange& range, Work work) const {
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("AllChannels", "range", &r, *this)) return false;
    if (r.frameCount == 0) return true;
    const ChannelSet set = ChannelsOf(r, fWorkingChannels);
    // k counts the selected channels from 0: a range on channel 3 alone calls work with k = 0. The
    // first false from work ends the walk and is returned, so callers cannot tell it from a bad
    // range by the result alone.
    for (uint32_t k = 0; k < set.count; ++k) {
        if (!work(k, SourceAt(set.first + k, r), r.frameCount)) return false;
    }
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::Zeroset(const WKSampleRange& range) {
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("Zeroset", "range", &r, *this)) return false;
    if (r.frameCount == 0) return true;
    const ChannelSet set = ChannelsOf(r, fWorkingChannels);
    // Only a range as long as the window may set the mark. A shorter one leaves the mark as it
    // was, because zeroing a part cannot make a set mark untrue.
    const bool whole = r.frameCount == fCurrent.count;
    for (uint32_t c = set.first; c < set.first + set.count; ++c) {
        if (!IsChannelKnownZero(c))
            std::memset(Block(c) + fCurrent.start + r.startFrame, 0, r.frameCount * sizeof(T));
        if (whole) fKnownZero |= uint64_t{1} << c;
    }
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::Reverse(const WKSampleRange& range) {
    return ForEachChannel(range, [](T* p, uint64_t n) { std::reverse(p, p + n); });
}

template <typename T>
bool WTSampleBuffer<T>::ApplyClip(double low, double high, const WKSampleRange& range) {
    // A NaN bound fails this comparison too. The samples then stay as they are, but the range is
    // still checked and the marks are still cleared.
    const bool clips = low < high;
    const T lo = static_cast<T>(low);
    const T hi = static_cast<T>(high);
    return ForEachChannel(range, [=](T* p, uint64_t n) {
        if (!clips) return;
        // A NaN sample fails both comparisons and stays NaN.
        for (uint64_t k = 0; k < n; ++k) {
            if (p[k] < lo)
                p[k] = lo;
            else if (p[k] > hi)
                p[k] = hi;
        }
    });
}

template <typename T>
bool WTSampleBuffer<T>::ApplyGain(double gain, const WKSampleRange& range) {
    return ForEachChannel(range, [=](T* p, uint64_t n) { WKSig::ApplyGain(p, n, gain); });
}

template <typename T>
bool WTSampleBuffer<T>::ApplyGain(double from, double to, const WKSampleRange& range) {
    // Each channel gets the whole ramp from its own first frame, so the selected channels stay in
    // step.
    return ForEachChannel(range, [=](T* p, uint64_t n) { WKSig::ApplyGain(p, n, from, to); });
}

namespace {

// A fade position as the curve reads it: NaN counts as 0, so that 1 − x of a fade-out stays a
// number.
double FadePosition(double x) {
    return std::isnan(x) ? 0.0 : x;
}

}  // namespace

template <typename T>
bool WTSampleBuffer<T>::ApplyFadeIn(double from, double to, const WKSampleRange& range) {
    return ForEachChannel(range, [=](T* p, uint64_t n) { WKSig::ApplyFadeIn(p, n, from, to); });
}

template <typename T>
bool WTSampleBuffer<T>::ApplyFadeIn(const ZKNormIntv& positions, const WKSampleRange& range) {
    return ApplyFadeIn(positions.begin, positions.end, range);
}

template <typename T>
bool WTSampleBuffer<T>::ApplyFadeOut(double from, double to, const WKSampleRange& range) {
    // A fade-out is the fade-in curve read from the other end: positions 0 to 1 become 1 to 0, and
    // 0.25 to 0.5 become 0.75 to 0.5.
    return ApplyFadeIn(1.0 - FadePosition(from), 1.0 - FadePosition(to), range);
}

template <typename T>
bool WTSampleBuffer<T>::ApplyFadeOut(const ZKNormIntv& positions, const WKSampleRange& range) {
    return ApplyFadeOut(positions.begin, positions.end, range);
}

template <typename T>
bool WTSampleBuffer<T>::FillWithNoise(double level, const WKSampleRange& range) {
    return ForEachChannel(range, [=](T* p, uint64_t n) { WKSig::FillWithNoise(p, n, level); });
}

template <typename T>
bool WTSampleBuffer<T>::GetMaxLevels(ZTArray<T>* levels, bool* over,
                                     const WKSampleRange& range) const {
    if (levels == nullptr || levels->empty()) return false;
    bool above = false;
    const bool ok = AllChannels(range, [&](uint32_t k, const T* p, uint64_t n) {
        // With 2 slots and 6 channels, the third call stops the walk after two levels are stored.
        if (k >= levels->size()) return false;
        WKSig::GetMaxLevel(p, n, &(*levels)[k]);
        // Exactly 1 does not count as over. The flag gathers all measured channels and reaches the
        // caller only on success.
        above = above || (*levels)[k] > T(1);
        return true;
    });
    // Running out of array slots is not a failure: the remaining channels are not measured.
    WKSampleRange r = range;
    // A full array and a bad range both come back as false, so the range is checked again to tell
    // them apart.
    if (!ok && !WKSampleRangeCheck("GetMaxLevels", "range", &r, *this)) return false;
    if (over != nullptr) *over = above;
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::IsAlmostZero(const WKSampleRange& range, T tolerance) const {
    // Written so that a NaN tolerance fails as a negative one does. With a valid tolerance, an
    // empty range counts as zero.
    if (!(tolerance >= T(0))) return false;
    return AllChannels(range, [=](uint32_t, const T* p, uint64_t n) {
        return WKSig::IsAlmostZero(p, n, tolerance);
    });
}

template <typename T>
template <typename Src>
bool WTSampleBuffer<T>::CheckPair(const Src& src, const WKSampleRange& destRange,
                                  const WKSampleRange& srcRange, WKSampleRange* d,
                                  WKSampleRange* s) const {
    *d = destRange;
    *s = srcRange;
    // Each range is resolved against its own side; the overload of WKSampleRangeCheck fits the
    // source, be it a buffer, an interleaved buffer or a raw view. The two lengths may still
    // differ afterwards, which the callers settle.
    return WKSampleRangeCheck("Copy", "destination range", d, *this) &&
           WKSampleRangeCheck("Copy", "source range", s, src);
}

template <typename T>
template <typename Work>
bool WTSampleBuffer<T>::WalkResolved(const WKSampleRange& d, const WKSampleRange& s,
                                     uint32_t srcChannels, Work work) {
    const WKSampleChannelPairs pairs =
        WKSampleRangePairChannels(d, fWorkingChannels, s, srcChannels);
    // All marks go before the first call to work, so they are right even if work fails after some
    // channels have been written. They also go when there are no frames to copy.
    for (uint32_t i = 0; i < pairs.count; ++i) ClearMark(pairs.destFirst + i);
    // The shorter range sets the length: 500 source frames into a range of 300 copies the first
    // 300.
    const uint64_t n = std::min(d.frameCount, s.frameCount);
    if (n == 0) return true;
    for (uint32_t i = 0; i < pairs.count; ++i) {
        if (!work(Block(pairs.destFirst + i) + fCurrent.start + d.startFrame, pairs.srcFirst + i,
                  n))
            return false;
    }
    return true;
}

template <typename T>
template <typename S, typename Work>
bool WTSampleBuffer<T>::PairWalk(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                                 const WKSampleRange& srcRange, Work work) {
    WKSampleRange d, s;
    if (!CheckPair(src, destRange, srcRange, &d, &s)) return false;
    // The source's working channel count is used for pairing, so channels outside its working set
    // are not read. Work has no result of its own here, so once both ranges are accepted the walk
    // succeeds.
    return WalkResolved(d, s, src.fWorkingChannels, [&](T* to, uint32_t channel, uint64_t n) {
        work(to, src.SourceAt(channel, s), n);
        return true;
    });
}

template <typename T>
bool WTSampleBuffer<T>::LowCopy(CopyKind kind, const WTSampleBuffer& src,
                                const WKSampleRange& destRange, const WKSampleRange& srcRange,
                                double a, double b) {
    return PairWalk(src, destRange, srcRange, [=](T* to, const T* from, uint64_t n) {
        switch (kind) {
            case CopyKind::kCopy:
                // Source and destination may be overlapping parts of one block, as when samples
                // move along within a channel, so this needs memmove rather than memcpy.
                if (to != from) std::memmove(to, from, n * sizeof(T));
                break;
            case CopyKind::kReversed:
                // This order needs separate source and destination frames: in place, the second
                // half would read frames that the first half had already replaced.
                for (uint64_t k = 0; k < n; ++k) to[k] = from[n - 1 - k];
                break;
            case CopyKind::kGain:
                WKSig::CopyWithGain(to, from, n, a);
                break;
            case CopyKind::kAddGain:
                WKSig::CopyAddWithGain(to, from, n, a);
                break;
            case CopyKind::kXFade:
                WKSig::CopyAddWithXFade(to, from, n, a, b);
                break;
        }
    });
}

template <typename T>
bool WTSampleBuffer<T>::IsAlmostEqual(const WTSampleBuffer& other, const WKSampleRange& range1,
                                      const WKSampleRange& range2, T tolerance) const {
    WKSampleRange a, b;
    if (!CheckPair(other, range1, range2, &a, &b) || !(tolerance >= T(0))) return false;
    const WKSampleChannelPairs pairs =
        WKSampleRangePairChannels(a, fWorkingChannels, b, other.fWorkingChannels);
    // Only the common part is compared. Ranges of 300 and 500 frames that agree over the first 300
    // are equal, as are 2 channels against the first 2 of 6, and so is a pair without frames.
    const uint64_t n = std::min(a.frameCount, b.frameCount);
    for (uint32_t i = 0; i < pairs.count && n > 0; ++i) {
        if (!WKSig::IsAlmostEqual(SourceAt(pairs.destFirst + i, a),
                                  other.SourceAt(pairs.srcFirst + i, b), n, tolerance))
            return false;
    }
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::CopyAddWithMatrix(const WTSampleBuffer& src, const WKGainMatrix& matrix,
                                          const WKSampleRange& destRange,
                                          const WKSampleRange& srcRange) {
    WKSampleRange d, s;
    // The matrix has one row per destination channel and one column per source channel: mixing 6
    // channels into 2 takes 2 rows and 6 columns. These must match the working counts, and a range
    // on a single channel is refused.
    const uint32_t rows = matrix.GetRows();
    const uint32_t columns = matrix.GetColumns();
    // An allocated matrix records its shape before it holds coefficients.
    if (!CheckPair(src, destRange, srcRange, &d, &s) || d.channel != WKSampleRange::kAllChannels ||
        s.channel != WKSampleRange::kAllChannels || fWorkingChannels != rows ||
        src.fWorkingChannels != columns || matrix.GetCoeffs().size() != uint64_t{rows} * columns)
        return false;
    ClearAllMarks();
    const uint64_t n = std::min(d.frameCount, s.frameCount);
    if (n == 0) return true;
    // Each product is added to what the destination already holds, so a mix that should replace
    // the old samples needs a Zeroset of the destination first.
    for (uint32_t i = 0; i < rows; ++i) {
        T* to = Block(i) + fCurrent.start + d.startFrame;
        for (uint32_t j = 0; j < columns; ++j) {
            const double g = matrix.GetCoeff(i, j);
            // A zero coefficient adds nothing, so its pass over the frames is skipped, which pays
            // off in sparse matrices.
            if (!WKSig::IsZeroGain(g)) WKSig::CopyAddWithGain(to, src.SourceAt(j, s), n, g);
        }
    }
    return true;
}

template <typename T>
template <typename S>
bool WTSampleBuffer<T>::CopyCast(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                                 const WKSampleRange& srcRange) {
    return PairWalk(src, destRange, srcRange, [](T* to, const S* from, uint64_t n) {
        WKSig::CopyCastConsecutive(to, from, n);
    });
}

template <typename T>
template <typename Src, typename Convert>
bool WTSampleBuffer<T>::LowDeinterleave(const Src& src, uint32_t stride,
                                        const WKSampleRange& destRange,
                                        const WKSampleRange& srcRange, Convert convert) {
    WKSampleRange d, s;
    if (!CheckPair(src, destRange, srcRange, &d, &s)) return false;
    // The stride is the number of channels interleaved in the source, and so also the source's
    // channel count for pairing. Convert receives the start frame and the channel separately
    // because all channels share the same frame pointer and differ only in their offset within a
    // frame.
    return WalkResolved(d, s, stride, [&](T* to, uint32_t channel, uint64_t n) {
        return convert(to, s.startFrame, channel, n);
    });
}

template <typename T>
template <typename S>
bool WTSampleBuffer<T>::CopyCastDeinterleave(const WTSampleInterleaved<S>& src,
                                             const WKSampleRange& destRange,
                                             const WKSampleRange& srcRange) {
    const uint32_t m = src.ChannelCount();
    return LowDeinterleave(src, m, destRange, srcRange,
                           [&](T* to, uint64_t f, uint32_t c, uint64_t n) {
                               // With m = 2, channel 1 takes the second sample of each frame, n
                               // times.
                               WKSig::CopyCastDeinterleave(to, src.FramePtrConst(f), c, m, n);
                               return true;
                           });
}

template <typename T>
bool WTSampleBuffer<T>::CopyCastDeinterleavePCMData(const WKSampleRawPCMData& src,
                                                    const WKSampleRange& destRange,
                                                    const WKSampleRange& srcRange) {
    const uint32_t m = src.GetChannelCount();
    return LowDeinterleave(src, m, destRange, srcRange,
                           [&](T* to, uint64_t f, uint32_t c, uint64_t n) {
                               // This conversion can fail, unlike the one above. Its false ends
                               // the walk, and the channels converted before it stay written.
                               return WKSig::CopyCastDeinterleavePCMData(
                                   to, src.FramePtrConst(f), src.GetEncoding(), c, m, n);
                           });
}

template <typename T>
bool WTSampleBuffer<T>::ComputeSourceFrameCountNeededToResample(double step, uint64_t* border,
                                                                uint64_t* body,
                                                                uint64_t* total) const {
    // The current window is taken as the destination range, so the answer changes when a window is
    // stacked.
    return WKSig::CopyCastResample_ComputeSourceFrameCountNeeded(fCurrent.count, step, border, body,
                                                                 total);
}

template <typename T>
template <typename S>
bool WTSampleBuffer<T>::CopyCastResample(const WTSampleBuffer<S>& src,
                                         const WKSampleRange& destRange,
                                         const WKSampleRange& srcRange, double step, double phase,
                                         uint32_t flags, bool* copied) {
    static_assert(std::is_same_v<S, double>, "the resampler reads double sources");
    WKSampleRange d, s;
    // Written so that a NaN phase fails.
    if (!CheckPair(src, destRange, srcRange, &d, &s) || !(phase >= 0.0 && phase < 1.0))
        return false;
    // The destination sets the number of frames to produce; the source must then hold at least
    // body frames for that step.
    const uint64_t n = d.frameCount;
    uint64_t body = 0;
    if (!WKSig::CopyCastResample_ComputeSourceFrameCountNeeded(n, step, nullptr, &body, nullptr))
        return false;
    // A step within the epsilon of 1 or −1 needs no interpolation, so plain copying replaces the
    // resampler unless the flags forbid it.
    const bool forwards = std::fabs(step - 1.0) <= WKSig::kGainEpsilon;
    const bool backwards = std::fabs(step + 1.0) <= WKSig::kGainEpsilon;
    const bool copies = (flags & kResampleNoCopy) == 0 && (forwards || backwards);
    // A copy reads n frames, which a step just below 1 would not cover on long runs.
    if (copies) body = std::max(body, n);
    if (s.frameCount < body) return false;
    // The margins may lie outside the source's window but not outside its blocks.
    const uint64_t first = src.fCurrent.start + s.startFrame;
    // The resampler reads up to a border of frames on either side of the source range. These tests
    // keep both margins inside the block, first being the position from the block's start rather
    // than from the window's.
    if (first < kResampleBorder || s.frameCount + kResampleBorder > src.TotalFrameCount() - first)
        return false;
    // Fewer than two source frames leave nothing to interpolate between, so the destination range
    // becomes silence.
    if (body < 2) return Zeroset(destRange);

    uint64_t advance = 0;
    if (copies) {
        // A copy cannot start between two frames, so the phase is rounded to the nearest one: 0.3
        // starts at the first frame, 0.5 at the next.
        advance = phase >= 0.5 ? 1 : 0;
        phase = 0.0;
    } else if (phase < 0.00001) {
        // A phase this close to a whole frame is snapped to it: 0.000005 becomes 0, and 0.999995
        // becomes phase 0 one frame later.
        phase = 0.0;
    } else if (phase > 0.99999) {
        phase = 0.0;
        advance = 1;
    }
    const uint32_t quality = flags & kResampleQualityMask;
    // The length that WalkResolved offers is ignored, because it is the smaller of the two counts
    // and the sides run at different rates. At step 0.5, 100 output frames may come from about 50
    // source frames, and all 100 must be written.
    WalkResolved(d, s, src.fWorkingChannels, [&](T* to, uint32_t channel, uint64_t) {
        const S* p = src.SourceAt(channel, s) + advance;
        if (copies && forwards) {
            WKSig::CopyCastConsecutive(to, p, n);
        } else if (copies) {
            // The source is read from its last needed frame downwards: with n = 4 the frames come
            // out as 3, 2, 1, 0.
            for (uint64_t k = 0; k < n; ++k) to[k] = static_cast<T>(p[n - 1 - k]);
        } else {
            // A negative step walks down through the source, so it starts from the far end of the
            // body instead of its first frame.
            WKSig::CopyCastResample_Shannon(to, n, step > 0 ? p : p + body, step, phase, quality);
        }
        return true;
    });
    if (copied != nullptr) *copied = copies;
    return true;
}

// The member definitions are visible only here, so these two lines provide the class for its
// sample types. Another type would need a line of its own.
template class WTSampleBuffer<float>;
template class WTSampleBuffer<double>;
// Instantiating the class does not instantiate its member templates, so each source type is listed
// for each destination type. A pair not listed would compile in a caller but fail to link.
template bool WTSampleBuffer<float>::CopyCast(const WTSampleBuffer<float>&, const WKSampleRange&,
                                              const WKSampleRange&);
template bool WTSampleBuffer<float>::CopyCast(const WTSampleBuffer<double>&, const WKSampleRange&,
                                              const WKSampleRange&);
template bool WTSampleBuffer<double>::CopyCast(const WTSampleBuffer<float>&, const WKSampleRange&,
                                               const WKSampleRange&);
template bool WTSampleBuffer<double>::CopyCast(const WTSampleBuffer<double>&, const WKSampleRange&,
                                               const WKSampleRange&);
template bool WTSampleBuffer<float>::CopyCastDeinterleave(const WTSampleInterleaved<float>&,
                                                          const WKSampleRange&,
                                                          const WKSampleRange&);
template bool WTSampleBuffer<float>::CopyCastDeinterleave(const WTSampleInterleaved<double>&,
                                                          const WKSampleRange&,
                                                          const WKSampleRange&);
template bool WTSampleBuffer<double>::CopyCastDeinterleave(const WTSampleInterleaved<float>&,
                                                           const WKSampleRange&,
                                                           const WKSampleRange&);
template bool WTSampleBuffer<double>::CopyCastDeinterleave(const WTSampleInterleaved<double>&,
                                                           const WKSampleRange&,
                                                           const WKSampleRange&);
// Only double sources appear here, as the assertion in the function demands.
template bool WTSampleBuffer<float>::CopyCastResample(const WTSampleBuffer<double>&,
                                                      const WKSampleRange&, const WKSampleRange&,
                                                      double, double, uint32_t, bool*);
template bool WTSampleBuffer<double>::CopyCastResample(const WTSampleBuffer<double>&,
                                                       const WKSampleRange&, const WKSampleRange&,
                                                       double, double, uint32_t, bool*);
