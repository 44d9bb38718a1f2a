/*
 * Implements a frame ring on top of a planar sample buffer, for float and double samples. Pushes
 * and peeks check their request first, then turn ring positions into one or two contiguous storage
 * runs through ForRuns, move the samples, and only then advance a counter and call Reduce. Because
 * the counters move last, a refused call leaves the ring as it was. Allocate has to succeed before
 * frames can pass through, since without capacity there is no room to push.
 */
#include "sound/buffers/WTSampleCircular.h"

#include <algorithm>

namespace {

WKSampleRange AllFrames(uint64_t start, uint64_t count) {
    return WKSampleRange{WKSampleRange::kAllChannels, start, count, false, kZKUnaryNormIntv};
}

}  // namespace

template <typename T>
bool WTSampleCircular<T>::Allocate(uint32_t channels, uint64_t frames, double rate) {
    fWritten = 0;
    fRead = 0;
    return fStorage.Allocate(channels, frames, rate, false);
}

template <typename T>
void WTSampleCircular<T>::Free() {
    fWritten = 0;
    fRead = 0;
    fStorage.Free();
}

template <typename T>
void WTSampleCircular<T>::Reset() {
    fWritten = 0;
    fRead = 0;
}

template <typename T>
double WTSampleCircular<T>::BufferOccupation() const {
    const uint64_t capacity = TotalFrameCount();
    return capacity == 0 ? 0.0
                         : static_cast<double>(fWritten - fRead) / static_cast<double>(capacity);
}

// Requires a capacity above 0 and k no larger than it, so the frames wrap at most once. With
// capacity 8, p = 6 and k = 5, first is 6 and head is 2: the calls are run(6, 0, 2) and run(0, 2,
// 3).
template <typename T>
template <typename Run>
void WTSampleCircular<T>::ForRuns(uint64_t p, uint64_t k, Run run) const {
    const uint64_t capacity = TotalFrameCount();
    const uint64_t first = p % capacity;
    const uint64_t head = std::min(k, capacity - first);
    run(first, 0, head);
    if (head < k) run(0, head, k - head);
}

// Lowering both counters by the capacity changes neither their difference nor their positions
// modulo the capacity. One subtraction is enough: the read counter starts below the capacity and a
// single call advances it by at most the capacity.
template <typename T>
void WTSampleCircular<T>::Reduce() {
    const uint64_t capacity = TotalFrameCount();
    if (fWritten >= capacity && fRead >= capacity) {
        fWritten -= capacity;
        fRead -= capacity;
    }
}

template <typename T>
bool WTSampleCircular<T>::PushFrames(const WTSampleBuffer<T>& src, const WKSampleRange& range,
                                     uint64_t overlap) {
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("PushFrames", "range", &r, src) ||
        r.channel != WKSampleRange::kAllChannels || src.ChannelCount() != ChannelCount())
        return false;
    // Overlapped frames must still be unread, because the push changes samples that a later peek
    // has to deliver.
    if (overlap > 0 && (r.frameCount < overlap || fWritten - fRead < overlap)) return false;
    // Only these frames need room. With capacity 8, written 6, read 2, overlap 2 and a range of 5,
    // fresh is 3 and 4 are free: the first two frames are added at 4 and 5, the rest go to 6, 7
    // and 0, and written becomes 9.
    const uint64_t fresh = r.frameCount - overlap;
    if (overlap == 0 && fresh == 0) return true;
    if (fresh > AvailableFrameCountForPush()) return false;
    if (overlap > 0) {
        const uint64_t capacity = TotalFrameCount();
        const uint64_t from =
            fWritten >= overlap ? fWritten - overlap : fWritten + capacity - overlap;
        ForRuns(from, overlap, [&](uint64_t at, uint64_t offset, uint64_t length) {
            fStorage.CopyAdd(src, AllFrames(at, length), AllFrames(r.startFrame + offset, length));
        });
    }
    if (fresh > 0) {
        ForRuns(fWritten, fresh, [&](uint64_t at, uint64_t offset, uint64_t length) {
            fStorage.Copy(src, AllFrames(at, length),
                          AllFrames(r.startFrame + overlap + offset, length));
        });
    }
    fWritten += fresh;
    Reduce();
    return true;
}

template <typename T>
bool WTSampleCircular<T>::PushZeros(uint64_t count) {
    if (count == 0) return true;
    if (count > AvailableFrameCountForPush()) return false;
    ForRuns(fWritten, count, [&](uint64_t at, uint64_t, uint64_t length) {
        fStorage.Zeroset(AllFrames(at, length));
    });
    fWritten += count;
    Reduce();
    return true;
}

template <typename T>
uint64_t WTSampleCircular<T>::PeekFrames(WTSampleBuffer<T>* dest, const WKSampleRange& range,
                                         uint64_t keep, bool add) {
    WKSampleRange r = range;
    if (!WKSampleRangeCheck("PeekFrames", "range", &r, *dest) ||
        r.channel != WKSampleRange::kAllChannels || dest->ChannelCount() != ChannelCount() ||
        r.frameCount < keep)
        return 0;
    const uint64_t n = std::min(r.frameCount, fWritten - fRead);
    if (n > 0) {
        ForRuns(fRead, n, [&](uint64_t at, uint64_t offset, uint64_t length) {
            const WKSampleRange to = AllFrames(r.startFrame + offset, length);
            if (add)
                dest->CopyAdd(fStorage, to, AllFrames(at, length));
            else
                dest->Copy(fStorage, to, AllFrames(at, length));
        });
        // Kept frames stay unread. Peeking 4 frames with keep 1 advances by 3; if just 2 were
        // unread and keep is 3, the advance is 0.
        fRead += n - std::min(keep, n);
        Reduce();
    }
    // In add mode the missing frames count as silence, so the destination keeps what it had there.
    if (n < r.frameCount && !add) dest->Zeroset(AllFrames(r.startFrame + n, r.frameCount - n));
    return n;
}

template <typename T>
uint64_t WTSampleCircular<T>::SkipFrames(uint64_t count) {
    const uint64_t m = std::min(count, fWritten - fRead);
    if (m == 0) return 0;
    fRead += m;
    Reduce();
    return m;
}

template class WTSampleCircular<float>;
template class WTSampleCircular<double>;
