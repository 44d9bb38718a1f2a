#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/text/ZKString.h"

// Numbered suffixes that name copies ("Marker 2" after "Marker 1"), hexadecimal dumps and the
// string hash codes.

// The number formed by the trailing digits of text, at most 8 of them (a longer run is read from
// its last 8 digits), and *digits the number of digits read. False with 0 and 0 when the text is
// empty or does not end with a digit. Null outputs are skipped.
bool ZKStringSuffixNumberFind(const ZKString& text, unsigned int* value, unsigned int* digits);

// When the text ends with digits, the digits read by ZKStringSuffixNumberFind are replaced by
// number, zero-padded to as many digits, but to at most 7 (a longer number is written whole), and
// true is returned. Otherwise, with force the number is appended ("%u") and true is returned;
// without it nothing changes and false is returned.
bool ZKStringSuffixNumberReplace(ZKString* text, unsigned int number, bool force);

// ZKStringSuffixNumberReplace with the trailing number + increment, or, for a text without
// trailing digits, start + increment (which needs force to be written).
bool ZKStringSuffixNumberAdd(ZKString* text, unsigned int increment, unsigned int start,
                             bool force);

// The prefix and two upper-case hexadecimal digits per byte, no separators; empty (without the
// prefix) for null data or size 0. A null prefix counts as empty.
ZKString ZKStringHexaFromBinaryData(const void* data, size_t size, const char* prefix);

// h = 0, then h = rotl(h, 7) + byte for every byte of the text; 'abc' gives 0x187163 in both.
uint32_t ZKStringComputeHashCode32(ZKStringPiece text);
uint64_t ZKStringComputeHashCode64(ZKStringPiece text);
