#pragma once

#include <cstdint>

#include "kernel/text/ZKString.h"

class ZKValue;

// A packed PCM sample encoding: bits 0–7 the bit count, then the flags below; neither float nor
// unsigned means signed integer, neither byte order means the order is not stated.
using WKAudioPCMInfo = uint32_t;

inline constexpr WKAudioPCMInfo kWKAudioPCMBitCountMask = 0xFF;
inline constexpr WKAudioPCMInfo kWKAudioPCMFloat = 0x100;
inline constexpr WKAudioPCMInfo kWKAudioPCMUnsigned = 0x200;
inline constexpr WKAudioPCMInfo kWKAudioPCMBigEndian = 0x400;
inline constexpr WKAudioPCMInfo kWKAudioPCMLittleEndian = 0x800;
inline constexpr WKAudioPCMInfo kWKAudioPCMTopBit = 0x80000000u;
inline constexpr WKAudioPCMInfo kWKAudioPCMKnownBits = 0xFFF;

// True for signed integers of 8, 16, 24 or 32 bits, unsigned integers of 8 bits and floats of 32
// or 64 bits, never both float and unsigned nor both byte orders; 0 and words with the top bit,
// or any bit that no flag names, set are invalid.
bool WKAudioPCMInfoIsValid(WKAudioPCMInfo pcmInfo);

// The short text: the bit count as "%02d", then "F" (float), "U" (unsigned) or, for signed, "S"
// when a byte order is set or `explicitForm` is true; then "B", "L", or "_" when `explicitForm` is
// true and no order is set. 16-bit signed little-endian gives "16SL", 32-bit float without order
// "32F" (or "32F_" explicit).
ZKString WKAudioPCMInfoToZKString(WKAudioPCMInfo pcmInfo, bool explicitForm);
// Parses the short text: the leading number is the bit count (none: 0; above 255: the text gives
// 0); a third character must be "U", "S" or "F" and a fourth "L", "B" or "_"; any other
// character there gives 0, as does the empty text. The letters are read at positions 3 and 4, so
// the count needs two digits.
WKAudioPCMInfo WKAudioPCMInfoFromZKString(const ZKString& text);

// A string value in the short form: a value that is not text gives 0, or leaves *pcmInfo as it
// was and returns false.
bool ZKValueGetasWKAudioPCMInfo(const ZKValue& value, WKAudioPCMInfo* pcmInfo);
WKAudioPCMInfo ZKValueGetasWKAudioPCMInfo(const ZKValue& value);
ZKValue& ZKValueSetasWKAudioPCMInfo(ZKValue* value, WKAudioPCMInfo pcmInfo);
ZKValue ZKValueSetasWKAudioPCMInfo(WKAudioPCMInfo pcmInfo);

// The audio device's output channels: bit n set when output channel n + 1 is used.
using WKAudioChannelsBitmap = uint64_t;

// The number of bits set.
unsigned int WKAudioChannelsBitmapGetChannelCount(WKAudioChannelsBitmap bitmap);
// "[none]" for 0; otherwise the 1-based numbers of the set bits and "." for the clear ones up to
// the highest set bit, separated by blanks: 5 gives "[1 . 3]", 3 gives "[1 2]".
ZKString WKAudioChannelsBitmapGetStringInfo(WKAudioChannelsBitmap bitmap);
