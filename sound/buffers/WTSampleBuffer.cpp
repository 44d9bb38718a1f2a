#include "sound/buffers/WTSampleBuffer.h"

#include "sound/buffers/WTSampleInterleaved.h"
#include "sound/signal/WKSig.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The channels a resolved range selects among `working` channels: all of them, or the one.
struct ChannelSet {
    uint32_t first;
    uint32_t count;
};

ChannelSet ChannelsOf(const WKSampleRange& range, uint32_t working) {
    if (range.channel == WKSampleRange::kAllChannels) return {0, working};
    return {range.channel, 1};
}

}  // namespace

template <typename T>
WTSampleBuffer<T>::WTSampleBuffer() {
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
    return channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels) - 1;
}

template <typename T>
bool WTSampleBuffer<T>::Allocate(uint32_t channels, uint64_t frames, double rate, bool clean) {
    // An empty request is never a shape to keep, even on an empty buffer.
    const bool none = channels == 0 && frames == 0;
    if (!none && channels == TotalChannelCount() && frames == TotalFrameCount()) {
        fWorkingChannels = channels;
        fSampleRate = rate;
        ResetAllWorkingSubRanges();
        if (clean) {
            if (frames > 0)
                for (T* block : fBlocks) std::memset(block, 0, frames * sizeof(T));
            fKnownZero = AllChannelsMask();
        } else {
            ClearAllMarks();
        }
        return true;
    }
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
        for (T*& block : fBlocks) {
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
    return fSampleRate > 0.0 ? static_cast<double>(fCurrent.count) / fSampleRate : 0.0;
}

template <typename T>
bool WTSampleBuffer<T>::IsChannelKnownZero(uint32_t channel) const {
    return channel < 64 && ((fKnownZero >> channel) & 1u) != 0;
}

template <typename T>
T* WTSampleBuffer<T>::SamplePtr(uint32_t channel, uint64_t frame) {
    if (channel >= fWorkingChannels || frame >= fCurrent.count) return nullptr;
    ClearMark(channel);
    return Block(channel) + fCurrent.start + frame;
}

template <typename T>
const T* WTSampleBuffer<T>::SamplePtrConst(uint32_t channel, uint64_t frame) const {
    if (channel >= fWorkingChannels || frame >= fCurrent.count) return nullptr;
    return Block(channel) + fCurrent.start + frame;
}

template <typename T>
bool WTSampleBuffer<T>::SetWorkingChannelCount(uint32_t n, bool clamp) {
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
    if (fStack.size() >= kMaxStackedRanges || start > fCurrent.count ||
        count > fCurrent.count - start)
        return false;
    fCurrent = TSubRangeMake(fCurrent.start + start, count);
    fStack.push_back(fCurrent);
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::StackWorkingSubRange(const ZKNormIntv& intv) {
    if (fStack.size() >= kMaxStackedRanges) return false;
    uint64_t start = 0;
    uint64_t count = 0;
    if (!WKGetBufferSubIndexes(intv, fCurrent.count, &start, &count)) return false;
    return StackWorkingSubRange(start, count);
}

template <typename T>
bool WTSampleBuffer<T>::UnstackWorkingSubRange() {
    if (fStack.size() <= 1) return false;
    const uint64_t popped = fCurrent.count;
    fStack.pop_back();
    fCurrent = fStack.back();
    if (fCurrent.count != popped) ClearAllMarks();
    return true;
}

template <typename T>
void WTSampleBuffer<T>::ResetAllWorkingSubRanges() {
    if (fStack.size() <= 1) return;
    const uint64_t previous = fCurrent.count;
    fStack.resize(1);
    fCurrent = fStack.front();
    if (fCurrent.count != previous) ClearAllMarks();
}

template <typename T>
bool WTSampleBuffer<T>::CopyWorkingSubRanges(const WTSampleBuffer& other) {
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
bool WTSampleBuffer<T>::Zeroset(const WKSampleRange& range) {
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("Zeroset", "range", &r, *this)) return false;
    if (r.frameCount == 0) return true;
    const ChannelSet set = ChannelsOf(r, fWorkingChannels);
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
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("Reverse", "range", &r, *this)) return false;
    if (r.frameCount == 0) return true;
    const ChannelSet set = ChannelsOf(r, fWorkingChannels);
    for (uint32_t c = set.first; c < set.first + set.count; ++c) {
        ClearMark(c);
        T* p = Block(c) + fCurrent.start + r.startFrame;
        std::reverse(p, p + r.frameCount);
    }
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::ApplyClip(double low, double high, const WKSampleRange& range) {
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("ApplyClip", "range", &r, *this)) return false;
    if (r.frameCount == 0) return true;
    const ChannelSet set = ChannelsOf(r, fWorkingChannels);
    const T lo = static_cast<T>(low);
    const T hi = static_cast<T>(high);
    for (uint32_t c = set.first; c < set.first + set.count; ++c) {
        ClearMark(c);
        if (!(low < high)) continue;
        T* p = Block(c) + fCurrent.start + r.startFrame;
        for (uint64_t k = 0; k < r.frameCount; ++k) {
            if (p[k] < lo)
                p[k] = lo;
            else if (p[k] > hi)
                p[k] = hi;
        }
    }
    return true;
}

template <typename T>
template <typename S, typename Work>
bool WTSampleBuffer<T>::PairWalk(const WTSampleBuffer<S>& src, const WKSampleRange& destRange,
                                 const WKSampleRange& srcRange, Work work) {
    WKSampleRange d = destRange;
    WKSampleRange s = srcRange;
    if (!WKSampleRangeCheck("Copy", "destination range", &d, *this) ||
        !WKSampleRangeCheck("Copy", "source range", &s, src))
        return false;
    const WKSampleChannelPairs pairs =
        WKSampleRangePairChannels(d, fWorkingChannels, s, src.fWorkingChannels);
    for (uint32_t i = 0; i < pairs.count; ++i) ClearMark(pairs.destFirst + i);
    const uint64_t n = std::min(d.frameCount, s.frameCount);
    if (n == 0) return true;
    for (uint32_t i = 0; i < pairs.count; ++i) {
        T* to = Block(pairs.destFirst + i) + fCurrent.start + d.startFrame;
        const S* from = src.Block(pairs.srcFirst + i) + src.fCurrent.start + s.startFrame;
        work(to, from, n);
    }
    return true;
}

template <typename T>
bool WTSampleBuffer<T>::LowCopy(CopyKind kind, const WTSampleBuffer& src,
                                const WKSampleRange& destRange, const WKSampleRange& srcRange) {
    return PairWalk(src, destRange, srcRange, [kind](T* to, const T* from, uint64_t n) {
        switch (kind) {
            case CopyKind::kMove:
            case CopyKind::kCopy:
                if (to != from) std::memmove(to, from, n * sizeof(T));
                break;
            case CopyKind::kAdd:
                for (uint64_t k = 0; k < n; ++k) to[k] += from[k];
                break;
            case CopyKind::kReversed:
                for (uint64_t k = 0; k < n; ++k) to[k] = from[n - 1 - k];
                break;
        }
    });
}

template <typename T>
bool WTSampleBuffer<T>::Move(int shift, const WKSampleRange& range) {
    return Move(range.Shifted(shift), range);
}

template <typename T>
bool WTSampleBuffer<T>::Move(const WKSampleRange& destRange, const WKSampleRange& srcRange) {
    return LowCopy(CopyKind::kMove, *this, destRange, srcRange);
}

template <typename T>
bool WTSampleBuffer<T>::Copy(const WTSampleBuffer& src, const WKSampleRange& range) {
    return Copy(src, range, range);
}

template <typename T>
bool WTSampleBuffer<T>::Copy(const WTSampleBuffer& src, const WKSampleRange& destRange,
                             const WKSampleRange& srcRange) {
    return LowCopy(CopyKind::kCopy, src, destRange, srcRange);
}

template <typename T>
bool WTSampleBuffer<T>::CopyAdd(const WTSampleBuffer& src, const WKSampleRange& range) {
    return CopyAdd(src, range, range);
}

template <typename T>
bool WTSampleBuffer<T>::CopyAdd(const WTSampleBuffer& src, const WKSampleRange& destRange,
                                const WKSampleRange& srcRange) {
    return LowCopy(CopyKind::kAdd, src, destRange, srcRange);
}

template <typename T>
bool WTSampleBuffer<T>::CopyReversed(const WTSampleBuffer& src, const WKSampleRange& range) {
    return CopyReversed(src, range, range);
}

template <typename T>
bool WTSampleBuffer<T>::CopyReversed(const WTSampleBuffer& src, const WKSampleRange& destRange,
                                     const WKSampleRange& srcRange) {
    return LowCopy(CopyKind::kReversed, src, destRange, srcRange);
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
template <typename S>
bool WTSampleBuffer<T>::CopyCastDeinterleave(const WTSampleInterleaved<S>& src,
                                             const WKSampleRange& destRange,
                                             const WKSampleRange& srcRange) {
    WKSampleRange d = destRange;
    WKSampleRange s = srcRange;
    if (!WKSampleRangeCheck("CopyCastDeinterleave", "destination range", &d, *this) ||
        !WKSampleRangeCheck("CopyCastDeinterleave", "source range", &s, src))
        return false;
    const uint32_t stride = src.ChannelCount();
    const WKSampleChannelPairs pairs = WKSampleRangePairChannels(d, fWorkingChannels, s, stride);
    for (uint32_t i = 0; i < pairs.count; ++i) ClearMark(pairs.destFirst + i);
    const uint64_t n = std::min(d.frameCount, s.frameCount);
    if (n == 0) return true;
    for (uint32_t i = 0; i < pairs.count; ++i) {
        WKSig::CopyCastDeinterleave(Block(pairs.destFirst + i) + fCurrent.start + d.startFrame,
                                    src.FramePtrConst(s.startFrame), pairs.srcFirst + i, stride, n);
    }
    return true;
}

template class WTSampleBuffer<float>;
template class WTSampleBuffer<double>;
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
