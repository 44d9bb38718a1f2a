#pragma once

#include <cstdint>

#include "sound/buffers/WKSampleRange.h"
#include "sound/buffers/WTSampleBuffer.h"

// A range of frames of one channel (or WKSampleRange::kAllChannels), not normalised.
inline WKSampleRange Frames(uint32_t channel, uint64_t start, uint64_t count) {
    return WKSampleRange{channel, start, count, false, kZKUnaryNormIntv};
}

// Writes value + channel × 1000 + frame into every sample of the working window.
template <typename T>
void FillRamp(WTSampleBuffer<T>* buffer, T value) {
    for (uint32_t c = 0; c < buffer->ChannelCount(); ++c)
        for (uint64_t f = 0; f < buffer->FrameCount(); ++f)
            *buffer->SamplePtr(c, f) = value + static_cast<T>(c * 1000 + f);
}

// The sample at a frame of the working window.
template <typename T>
T At(const WTSampleBuffer<T>& buffer, uint32_t channel, uint64_t frame) {
    return *buffer.SamplePtrConst(channel, frame);
}
