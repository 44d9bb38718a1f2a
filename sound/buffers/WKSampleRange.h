#pragma once

#include <cstdint>

#include "kernel/values/ZKConstants.h"

class WKSampleRawPCMData;

// The channel and frame selection that every sample-buffer operation takes, relative to the
// buffer's current working window. A plain value; operations work on a private copy.
struct WKSampleRange {
    // Every channel of the buffer's working set.
    static constexpr uint32_t kAllChannels = 0xFFFFFFFF;
    // As a frame count: from the start frame to the end of the window. The 32-bit all-ones value
    // held in the 64-bit field. Accepted only with start 0 unless the range is normalised.
    static constexpr uint64_t kToTheEnd = 0xFFFFFFFF;

    uint32_t channel = kAllChannels;
    uint64_t startFrame = 0;
    uint64_t frameCount = kToTheEnd;
    // When set, startFrame and frameCount are computed from normIntv, fractions of the window.
    bool normalized = false;
    ZKNormIntv normIntv = kZKUnaryNormIntv;

    // With the flag clear does nothing and succeeds; otherwise resolves normIntv against
    // frameCount frames, stores start and count and clears the flag, or fails leaving the range
    // unchanged.
    bool ResolveNormIntv(uint64_t windowFrames);
    // The same channel and count starting shift frames later, not normalised; kWKSampleRangeNull
    // for a normalised range or a start that would go below 0.
    WKSampleRange Shifted(int shift) const;
};

// Everything, and nothing (channel 0, no frames).
inline constexpr WKSampleRange kWKSampleRangeAll{};
inline constexpr WKSampleRange kWKSampleRangeNull{0, 0, 0, false, kZKUnaryNormIntv};

// The frames of frameCount that the fractions intv select, rounded to the nearest frame. Fails
// (start and count 0) unless intv.end ≤ 1.00001, intv.begin ≥ −0.00001 and begin ≤ end.
bool WKGetBufferSubIndexes(const ZKNormIntv& intv, uint64_t frameCount, uint64_t* start,
                           uint64_t* count);

// Checks and resolves *range against a channel count and a frame count: a single channel must be
// below the channel count; a normalised range is resolved; the count kToTheEnd becomes the frame
// count (the start is not subtracted); start + count must not exceed the frame count.
bool WKSampleRangeCheckShape(WKSampleRange* range, uint32_t channelCount, uint64_t frameCount);

// The same check of *range against a buffer's working channel count and working frame count. The
// two texts name the operation and the argument for diagnostics only.
template <class Buffer>
bool WKSampleRangeCheck(const char* operation, const char* argument, WKSampleRange* range,
                        const Buffer& buffer) {
    (void)operation;
    (void)argument;
    return WKSampleRangeCheckShape(range, buffer.ChannelCount(), buffer.FrameCount());
}

// The same against a raw PCM view's channel count and frame count.
bool WKSampleRangeCheck(const char* operation, const char* argument, WKSampleRange* range,
                        const WKSampleRawPCMData& view);

// The channel pairs that an operation between two resolved ranges works on: destination channel
// destFirst + i with source channel srcFirst + i for i below count. All channels with all pairs
// channel i with channel i over the smaller of the two channel counts; all with one pairs the
// first of the whole set with the one.
struct WKSampleChannelPairs {
    uint32_t destFirst;
    uint32_t srcFirst;
    uint32_t count;
};
WKSampleChannelPairs WKSampleRangePairChannels(const WKSampleRange& dest, uint32_t destChannels,
                                               const WKSampleRange& src, uint32_t srcChannels);
