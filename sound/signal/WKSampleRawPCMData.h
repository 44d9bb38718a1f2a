#pragma once

#include <cstdint>

#include "sound/descriptions/WKAudioPCMInfo.h"

// A read-only view of raw interleaved PCM bytes that it does not own (a memory-mapped sound file).
class WKSampleRawPCMData {
public:
    // Detached: every field 0.
    WKSampleRawPCMData() = default;

    // Attaches to `frames` frames of `channels` channels at data in the given encoding. Refuses
    // (detaching, keeping only the rate, false) a null pointer, an invalid encoding
    // (WKAudioPCMInfoIsValid), zero channels, or a byte size beyond 64 bits.
    bool AttachPCMData(const void* data, WKAudioPCMInfo encoding, uint32_t channels,
                       uint64_t frames, double sampleRate);
    // Clears every field.
    void DetachPCMData();

    // The first byte of frame f, or null when detached or f ≥ the frame count.
    const uint8_t* FramePtrConst(uint64_t frame) const;

    const uint8_t* GetData() const { return mData; }
    WKAudioPCMInfo GetEncoding() const { return mEncoding; }
    uint32_t GetBytesPerSample() const { return mBytesPerSample; }
    uint32_t GetChannelCount() const { return mChannelCount; }
    uint64_t GetFrameCount() const { return mFrameCount; }
    uint64_t GetSampleCount() const { return mSampleCount; }
    double GetSampleRate() const { return mSampleRate; }
    uint64_t GetByteSize() const { return mByteSize; }

private:
    const uint8_t* mData = nullptr;
    WKAudioPCMInfo mEncoding = 0;
    uint32_t mBytesPerSample = 0;
    uint32_t mChannelCount = 0;
    uint64_t mFrameCount = 0;
    uint64_t mSampleCount = 0;
    double mSampleRate = 0;
    uint64_t mByteSize = 0;
};
