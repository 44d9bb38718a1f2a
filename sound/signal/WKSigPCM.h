#pragma once

#include <cstdint>

#include "sound/descriptions/WKAudioPCMInfo.h"

// Conversion of raw PCM bytes (a memory-mapped sound file) into float or double samples. The
// encoding is a WKAudioPCMInfo: the bit count, float, unsigned and big-endian (without it bytes are
// read little-endian).
namespace WKSig {

// The encodings that convert are exactly the valid descriptions (WKAudioPCMInfoIsValid): signed
// integers of 8, 16, 24 or 32 bits, unsigned of 8 bits, float of 32 or 64 bits.
bool IsConvertiblePCMEncoding(WKAudioPCMInfo encoding);

// Reads channel `channel` of n interleaved frames of `channels` channels (sample k at byte offset
// (channel + k·channels) × bytes per sample) into d[k]. Integers are scaled to [−1, 1): x / 2^(bits
// − 1), unsigned 8-bit samples x / 128 − 1; float destinations convert and scale in float. Returns
// false, writing nothing, when channel ≥ channels, d or src is null, n is 0 or the encoding does
// not convert.
bool CopyCastDeinterleavePCMData(float* d, const void* src, WKAudioPCMInfo encoding,
                                 uint32_t channel, uint32_t channels, uint64_t n);
bool CopyCastDeinterleavePCMData(double* d, const void* src, WKAudioPCMInfo encoding,
                                 uint32_t channel, uint32_t channels, uint64_t n);

// Reads every channel of n interleaved frames of `channels` channels into the rows d[0] …
// d[channels − 1], n samples each, going over the frames once where it can (stereo): the same
// values as CopyCastDeinterleavePCMData channel by channel. Returns false, writing nothing, when d,
// a row or src is null, channels or n is 0 or the encoding does not convert.
bool CopyCastDeinterleaveAllPCMData(float* const* d, const void* src, WKAudioPCMInfo encoding,
                                    uint32_t channels, uint64_t n);
bool CopyCastDeinterleaveAllPCMData(double* const* d, const void* src, WKAudioPCMInfo encoding,
                                    uint32_t channels, uint64_t n);

// Reads n consecutive samples (sample k at byte offset k × bytes per sample) into
// d[channel + k·channels]; the same values and refusals.
bool CopyCastInterleavePCMData(float* d, const void* src, WKAudioPCMInfo encoding, uint32_t channel,
                               uint32_t channels, uint64_t n);
bool CopyCastInterleavePCMData(double* d, const void* src, WKAudioPCMInfo encoding,
                               uint32_t channel, uint32_t channels, uint64_t n);

}  // namespace WKSig
