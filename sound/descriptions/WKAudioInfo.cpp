/*
 * Validates a stream's channel count, frame count and rate, derives the sample count and duration,
 * and stores the description in files and dictionary values. Only the three basic quantities are
 * stored; both readers pass them to Setup, so derived fields are recomputed and never taken from
 * outside.
 */
#include "sound/descriptions/WKAudioInfo.h"

#include <cmath>
#include <utility>

#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

// Reading and writing share these keys, so changing one makes values already stored unreadable
// under it.
constexpr const char* kKeyChannelCount = "ChannelCount";
constexpr const char* kKeyFrameCount = "FrameCount";
constexpr const char* kKeySampleRate = "SampleRate";

}  // namespace

bool WKAudioInfo::Setup(uint32_t channels, uint64_t frames, double rate) {
    uint64_t samples = 0;
    // Files and documents carry rates, so an infinite one must not pass for a valid stream, and
    // the sample count must not wrap.
    if (channels == 0 || !std::isfinite(rate) || !(rate > 0.0) ||
        __builtin_mul_overflow(frames, static_cast<uint64_t>(channels), &samples)) {
        Clear();
        return false;
    }
    valid = 1;
    channelCount = channels;
    frameCount = frames;
    sampleCount = samples;
    sampleRate = rate;
    duration = static_cast<double>(frames) / rate;
    return true;
}

void WKAudioInfo::Clear() {
    *this = kWKNullAudioInfo;
}

// The order and widths must match WriteToFile. The return value reports read errors only: numbers
// that Setup refuses still return 0, with the description cleared, so callers have to look at
// valid.
int WKAudioInfo::ReadFromFile(const ZKFile& file) {
    uint32_t channels = 0;
    uint64_t frames = 0;
    double rate = 0.0;
    int err = ZKFileReadUInt32(file, &channels);
    if (err == 0) err = ZKFileReadUInt64(file, &frames);
    if (err == 0) err = ZKFileReadFloat64(file, &rate);
    if (err != 0) {
        Clear();
        return err;
    }
    Setup(channels, frames, rate);
    return 0;
}

int WKAudioInfo::WriteToFile(ZKFile& file) const {
    int err = ZKFileWriteUInt32(file, channelCount);
    if (err == 0) err = ZKFileWriteUInt64(file, frameCount);
    if (err == 0) err = ZKFileWriteFloat64(file, sampleRate);
    return err;
}

bool WKAudioInfo::ReadFromValue(const ZKValue& value, bool strict) {
    const ZKDictionary* dict = value.GetasZKDictionary();
    if (dict == nullptr || dict->IsEmpty()) return true;
    unsigned int channels = 0;
    unsigned long long frames = 0;
    double rate = 0.0;
    // The getters' flag allows conversion, the opposite of strict.
    const bool convert = !strict;
    // All three are read before any is tested, so one missing key does not hide the others.
    const bool readChannels =
        ZKValueGetasUInt(dict->GetValue(kKeyChannelCount), &channels, convert);
    const bool readFrames = ZKValueGetasUInt(dict->GetValue(kKeyFrameCount), &frames, convert);
    const bool readRate = ZKValueGetasFloat64(dict->GetValue(kKeySampleRate), &rate, convert);
    // With none of the keys readable the description keeps its previous contents.
    if (!readChannels && !readFrames && !readRate) return true;
    // A missing channel count or rate becomes 0 and makes Setup clear everything, while a missing
    // frame count gives a valid stream of 0 frames.
    Setup(readChannels ? channels : 0, readFrames ? frames : 0, readRate ? rate : 0.0);
    return true;
}

void WKAudioInfo::WriteToValue(ZKValue* value) const {
    ZKDictionary dict;
    dict.SetValue(kKeyChannelCount, ZKValueSetasUInt(channelCount));
    dict.SetValue(kKeyFrameCount, ZKValueSetasUInt(frameCount));
    dict.SetValue(kKeySampleRate, ZKValueSetasFloat64(sampleRate));
    value->SetasZKDictionary(std::move(dict));
}
