#pragma once

#include <cstdint>

// Conversion of raw PCM bytes (a memory-mapped sound file) into float or double samples. An
// encoding word carries the bit count in its low 8 bits, 0x100 for float, 0x200 for unsigned and
// 0x400 for big-endian (0x800 states little-endian; without 0x400 bytes are read little-endian).
namespace WKSig {

// The encodings that convert: signed integers of 8, 16, 24 or 32 bits, unsigned of 8 bits, float of
// 32 or 64 bits; never float and unsigned together, never both byte orders, never the top bit.
bool IsConvertiblePCMEncoding(uint32_t encoding);

// Reads channel `channel` of n interleaved frames of `channels` channels (sample k at byte offset
// (channel + k·channels) × bytes per sample) into d[k]. Integers are scaled to [−1, 1): x / 2^(bits
// − 1), unsigned 8-bit samples x / 128 − 1; float destinations convert and scale in float. Returns
// false, writing nothing, when channel ≥ channels, d or src is null, n is 0 or the encoding does
// not convert.
bool CopyCastDeinterleavePCMData(float* d, const void* src, uint32_t encoding, uint32_t channel,
                                 uint32_t channels, uint64_t n);
bool CopyCastDeinterleavePCMData(double* d, const void* src, uint32_t encoding, uint32_t channel,
                                 uint32_t channels, uint64_t n);

// Reads n consecutive samples (sample k at byte offset k × bytes per sample) into
// d[channel + k·channels]; the same values and refusals.
bool CopyCastInterleavePCMData(float* d, const void* src, uint32_t encoding, uint32_t channel,
                               uint32_t channels, uint64_t n);
bool CopyCastInterleavePCMData(double* d, const void* src, uint32_t encoding, uint32_t channel,
                               uint32_t channels, uint64_t n);

}  // namespace WKSig
