#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/containers/ZTNumberArray.h"

class ZKString;

// Character sets that kernel strings convert between. Strings hold Mac Roman in memory.
using ZKStringEncoding = unsigned int;
inline constexpr ZKStringEncoding kZKStringEncodingMacRoman = 1;
inline constexpr ZKStringEncoding kZKStringEncodingWindowsLatin1 = 2;
inline constexpr ZKStringEncoding kZKStringEncodingUTF8 = 3;

// UTF-16 text without terminator.
using ZKUniStringArray = ZTNumberArray<uint16_t, uint16_t>;

// Converts the string in place. Nothing happens when it is empty or both encodings are the same.
// Characters the target cannot hold become "?"; text that is not valid in the source encoding
// (or an unknown encoding) clears the string.
void ZKStringConvertWithEncoding(ZKString* string, ZKStringEncoding from, ZKStringEncoding to);
// A converted copy, under the same rules.
ZKString ZKStringCopyWithEncoding(const ZKString& string, ZKStringEncoding from,
                                  ZKStringEncoding to);
// The exact conversion, for texts that must not change meaning (file names): false, with *out
// untouched, when the text is not valid in the source encoding or holds a character the target
// cannot hold; nothing is ever replaced by "?".
bool ZKStringConvertWithEncodingExact(const ZKString& string, ZKStringEncoding from,
                                      ZKStringEncoding to, ZKString* out);

// Decodes the UTF-8 character at *position and moves *position behind it; false, with
// *position unchanged, for an invalid sequence (overlong forms, surrogates and values above
// U+10FFFF included) or a position at or past the end.
bool ZKDecodeUTF8Character(std::string_view text, size_t* position, char32_t* character);
// Whether the whole text is valid UTF-8 by the same rule.
bool ZKIsUTF8(std::string_view text);

// Mac Roman byte to its Unicode character, and back ("?" for characters outside Mac Roman;
// returns false then).
char32_t ZKMacRomanToUnicode(unsigned char byte);
bool ZKUnicodeToMacRoman(char32_t character, unsigned char* byte);

// Units before the terminating 0; 0 for null.
unsigned int ZKUniStringLength(const uint16_t* units);

// A new 0-terminated UTF-16 array from Mac Roman bytes (one unit per byte). Length 0xFFFFFFFF
// reads up to the text's 0 byte. Null text gives null. Released with free().
uint16_t* ZKNewUniStringFromAsciiString(const char* text, unsigned int length);
// Into a caller buffer of capacity units: at most capacity − 1 units, then 0. Capacity 0 leaves
// the buffer untouched. Returns destination.
uint16_t* ZKUniStringFromAsciiString(uint16_t* destination, unsigned int capacity, const char* text,
                                     unsigned int length);
// The units of the string, without terminator.
ZKUniStringArray ZKUniStringFromAsciiString(const ZKString& string);

// A new 0-terminated Mac Roman text from UTF-16 units ("?" for each character Mac Roman cannot
// hold). Count 0xFFFFFFFF reads up to the 0 unit. Null gives null. Released with free().
char* ZKNewAsciiStringFromUniString(const uint16_t* units, unsigned int count);
// Into a caller buffer: at most capacity − 1 bytes, then 0. Capacity 0 does nothing.
char* ZKAsciiStringFromUniString(char* destination, unsigned int capacity, const uint16_t* units,
                                 unsigned int count);
ZKString ZKAsciiStringFromUniString(const ZKUniStringArray& units);

// The 36-character text of a new random UUID, upper-case hexadecimal, 8-4-4-4-12.
ZKString ZKStringGenerateUUID();
