#pragma once

#include <cstdint>

#include "sound/buffers/WKSampleRange.h"
#include "sound/buffers/WTSampleBuffer.h"

// A multichannel ring of frames over a planar buffer, for block processing with overlap: a push
// can add its first frames onto the last frames written (overlap-add), and a peek can keep its
// last frames for the next peek. Two counters count the frames written and read; position p is
// storage frame p mod capacity. Invariants: read ≤ written ≤ read + capacity, and after every
// push, peek or skip the two are never both at or above the capacity. Nothing allocates after
// Allocate; failures change neither the counters nor the samples.
template <typename T>
class WTSampleCircular {
public:
    WTSampleCircular() = default;

    // Counters 0 and storage of channels × frames, not zeroed (unread frames are never exposed).
    // False when the storage refuses the shape.
    bool Allocate(uint32_t channels, uint64_t frames, double rate);
    // Counters 0, storage freed.
    void Free();
    // Counters 0, samples untouched.
    void Reset();

    uint64_t UsedMemory() const { return fStorage.UsedMemory(); }
    uint32_t ChannelCount() const { return fStorage.ChannelCount(); }
    // The capacity.
    uint64_t TotalFrameCount() const { return fStorage.FrameCount(); }
    double SampleRate() const { return fStorage.SampleRate(); }
    void SetUserFlag(int flag) { fStorage.SetUserFlag(flag); }
    int UserFlag() const { return fStorage.UserFlag(); }
    // No channel or no capacity; says nothing about unread frames.
    bool IsEmpty() const { return fStorage.IsEmpty(); }
    // The counters themselves.
    uint64_t WrittenPosition() const { return fWritten; }
    uint64_t ReadPosition() const { return fRead; }

    // capacity + read − written.
    uint64_t AvailableFrameCountForPush() const { return TotalFrameCount() + fRead - fWritten; }
    // written − read.
    uint64_t AvailableFrameCountToPeek() const { return fWritten - fRead; }
    bool IsSomethingToPeek() const { return fWritten != fRead; }
    // Unread share of the capacity; 0 without capacity.
    double BufferOccupation() const;

    // Adds the range's first `overlap` frames onto the last overlap frames written and appends the
    // rest. The range must select all channels of a source with the ring's channel count; false
    // when fewer than overlap frames are in the range or unread, or the rest does not fit.
    bool PushFrames(const WTSampleBuffer<T>& src, const WKSampleRange& range, uint64_t overlap);
    // Appends count zero frames; false when they do not fit.
    bool PushZeros(uint64_t count);
    // Copies (or with add, adds) up to the range's count of unread frames into the range, which
    // must select all channels of a destination with the ring's channel count and hold at least
    // keep frames; consumes them except the last min(keep, n), which the next peek returns again.
    // Without add, the frames of the range beyond those peeked are zeroed. Returns the frames
    // peeked, 0 on failure.
    uint64_t PeekFrames(WTSampleBuffer<T>* dest, const WKSampleRange& range, uint64_t keep,
                        bool add);
    // Consumes up to count unread frames; returns how many.
    uint64_t SkipFrames(uint64_t count);

private:
    // Calls run(storageStart, offset, length) for the one or two runs of storage frames that
    // hold the k ring frames from position p; offset counts from the first of the k frames.
    template <typename Run>
    void ForRuns(uint64_t p, uint64_t k, Run run) const;
    void Reduce();

    WTSampleBuffer<T> fStorage;
    uint64_t fWritten = 0;
    uint64_t fRead = 0;
};

extern template class WTSampleCircular<float>;
extern template class WTSampleCircular<double>;
