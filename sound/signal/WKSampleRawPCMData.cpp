/*
 * Describes PCM bytes owned by the caller, who must keep them alive while the view is used, and
 * turns frame numbers into addresses. AttachPCMData checks its arguments before storing them, and
 * FramePtrConst builds on those checks.
 */
#include "sound/signal/WKSampleRawPCMData.h"

#include "sound/descriptions/WKAudioPCMInfo.h"

bool WKSampleRawPCMData::AttachPCMData(const void* data, WKAudioPCMInfo encoding, uint32_t channels,
                                       uint64_t frames, double sampleRate) {
    // The shift divides the bit count by 8: 24 bits give 3 bytes.
    const uint32_t bytes = (encoding >> 3) & 0x1F;
    uint64_t samples = 0;
    uint64_t size = 0;
    const bool fits = !__builtin_mul_overflow(frames, uint64_t(channels), &samples) &&
                      !__builtin_mul_overflow(samples, uint64_t(bytes), &size);
    if (data == nullptr || !WKAudioPCMInfoIsValid(encoding) || channels == 0 || !fits) {
        DetachPCMData();
        // Set after detaching, which resets the rate as well.
        mSampleRate = sampleRate;
        return false;
    }
    mData = static_cast<const uint8_t*>(data);
    mEncoding = encoding;
    mBytesPerSample = bytes;
    mChannelCount = channels;
    mFrameCount = frames;
    mSampleCount = samples;
    mSampleRate = sampleRate;
    mByteSize = size;
    return true;
}

void WKSampleRawPCMData::DetachPCMData() {
    *this = WKSampleRawPCMData();
}

const uint8_t* WKSampleRawPCMData::FramePtrConst(uint64_t frame) const {
    if (mData == nullptr || frame >= mFrameCount) return nullptr;
    // Cannot overflow: the offset stays below the byte size checked when attaching.
    return mData + frame * mBytesPerSample * mChannelCount;
}
