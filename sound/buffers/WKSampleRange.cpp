/*
 * Turns a channel and frame selection into numbers that fit a given buffer. The shape check
 * resolves fractions through WKGetBufferSubIndexes, replaces the open-ended count and then tests
 * the bounds, writing into the caller's range. Only after that can two ranges be paired channel by
 * channel, since pairing checks nothing itself.
 */
#include "sound/buffers/WKSampleRange.h"

#include <algorithm>
#include <cmath>

#include "sound/signal/WKSampleRawPCMData.h"

namespace {

// The slack allowed around the unit interval, for fractions computed from frame positions.
constexpr double kNormSlack = 0.00001;

}  // namespace

bool WKGetBufferSubIndexes(const ZKNormIntv& intv, uint64_t frameCount, uint64_t* start,
                           uint64_t* count) {
    *start = 0;
    *count = 0;
    // Written so that NaN fails.
    if (!(intv.end <= 1.0 + kNormSlack && intv.begin >= -kNormSlack && intv.begin <= intv.end))
        return false;
    if (frameCount == 0) return true;
    const double frames = static_cast<double>(frameCount);
    // Both ends round the same way, so intervals that share an edge neither overlap nor leave a
    // gap: 0.25 to 0.75 of 10 frames gives 3 to 8, a count of 5.
    const auto first = static_cast<int64_t>(std::floor(intv.begin * frames + 0.5));
    const auto last = static_cast<int64_t>(std::floor(intv.end * frames + 0.5));
    // The slack only helps while it rounds away: an end of 1.00001 gives 1000 of 1000 frames, but
    // 100001 of 100000, which fails here.
    if (last > static_cast<int64_t>(frameCount) || first < 0 || last < first) return false;
    *start = static_cast<uint64_t>(first);
    *count = static_cast<uint64_t>(last - first);
    return true;
}

bool WKSampleRange::ResolveNormIntv(uint64_t windowFrames) {
    if (!normalized) return true;
    uint64_t start = 0;
    uint64_t count = 0;
    if (!WKGetBufferSubIndexes(normIntv, windowFrames, &start, &count)) return false;
    startFrame = start;
    frameCount = count;
    normalized = false;
    return true;
}

WKSampleRange WKSampleRange::Shifted(int shift) const {
    if (normalized) return kWKSampleRangeNull;
    // The shift is widened before it is negated, because the lowest int has no positive
    // counterpart in 32 bits.
    if (shift < 0 && startFrame < static_cast<uint64_t>(-static_cast<int64_t>(shift)))
        return kWKSampleRangeNull;
    WKSampleRange shifted = *this;
    shifted.startFrame = startFrame + static_cast<uint64_t>(static_cast<int64_t>(shift));
    shifted.normIntv = kZKUnaryNormIntv;
    return shifted;
}

bool WKSampleRangeCheckShape(WKSampleRange* range, uint32_t channelCount, uint64_t frameCount) {
    if (range->channel != WKSampleRange::kAllChannels && range->channel >= channelCount)
        return false;
    if (range->normalized) {
        if (!WKGetBufferSubIndexes(range->normIntv, frameCount, &range->startFrame,
                                   &range->frameCount))
            return false;
    } else if (range->frameCount == WKSampleRange::kToTheEnd) {
        // This is the whole window, so a start above 0 makes the bounds test below fail.
        range->frameCount = frameCount;
    }
    // Written so that a start or a count near 2^64 cannot wrap the sum.
    return range->startFrame <= frameCount && range->frameCount <= frameCount - range->startFrame;
}

bool WKSampleRangeCheck(const char*, const char*, WKSampleRange* range,
                        const WKSampleRawPCMData& view) {
    return WKSampleRangeCheckShape(range, view.GetChannelCount(), view.GetFrameCount());
}

WKSampleChannelPairs WKSampleRangePairChannels(const WKSampleRange& dest, uint32_t destChannels,
                                               const WKSampleRange& src, uint32_t srcChannels) {
    const bool destAll = dest.channel == WKSampleRange::kAllChannels;
    const bool srcAll = src.channel == WKSampleRange::kAllChannels;
    // A single channel counts as one: all of 6 destination channels with source channel 2 gives
    // {0, 2, 1}.
    const uint32_t destCount = destAll ? destChannels : 1;
    const uint32_t srcCount = srcAll ? srcChannels : 1;
    return {destAll ? 0 : dest.channel, srcAll ? 0 : src.channel, std::min(destCount, srcCount)};
}
