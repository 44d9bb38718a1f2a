#pragma once

#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGPlacement.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "kernel/text/ZKStringEncoding.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"

// Typed values stored into a ZKValue and read back. The representation of each type is part of
// the documents', preference files' and XML files' formats:
//   bool: 'bool'; integers of every width: 'intg' (unsigned ones by their 64 bits); float,
//   double and ZGCoord: 'real'; ZKString: 'strg'; ZKFilePath: 'strg' with "/" separators;
//   ZKUniChars: 'strg' of the code units in "%04X" joined by ";"; string and path arrays: 'arry'
//   of 'strg'; ZGColor: 'strg' "(%03u;%03u;%03u;%03u)"; ZGPoint, ZGSize, ZGRect, ZGInterval:
//   'dict' of reals under the keys below; ZGPlacement: 'dict' of the words below under "h" and
//   "v"; colour and point arrays: 'arry' of colours and points; enumerated numbers: 'strg' of
//   their word; flag sets: 'strg' of their flags' words separated by single spaces.
//
// Each type has up to four functions, named ZKValueSetas or ZKValueGetas and the type's word:
//   ZKValue& ZKValueSetasT(ZKValue* value, T x): replaces what value held and returns it;
//   ZKValue ZKValueSetasT(T x): a new value;
//   bool ZKValueGetasT(const ZKValue& value, T* out, bool convert): true with *out written, or
//     false with *out untouched (unless noted). convert lets numbers be read from the other
//     number types and from texts (ZKValue::GetasFloat and the like);
//   T ZKValueGetasT(const ZKValue& value, bool convert): the value read, or the type's default.

// UTF-16 text: code units without terminator.
using ZKUniChars = ZKUniStringArray;
extern const ZKUniChars kZKNullUniChars;

// Keys of the dictionary-shaped types and words of placements.
inline constexpr const char* kKey_ZGPoint_x = "x";
inline constexpr const char* kKey_ZGPoint_y = "y";
inline constexpr const char* kKey_ZGSize_width = "width";
inline constexpr const char* kKey_ZGSize_height = "height";
inline constexpr const char* kKey_ZGRect_x1 = "x1";
inline constexpr const char* kKey_ZGRect_y1 = "y1";
inline constexpr const char* kKey_ZGRect_x2 = "x2";
inline constexpr const char* kKey_ZGRect_y2 = "y2";
inline constexpr const char* kKey_ZGInterval_beg = "beg";
inline constexpr const char* kKey_ZGInterval_end = "end";
inline constexpr const char* kKey_ZGPlacement_h = "h";
inline constexpr const char* kKey_ZGPlacement_v = "v";
inline constexpr const char* kStr_ZGPlacement_Left = "Left";
inline constexpr const char* kStr_ZGPlacement_Right = "Right";
inline constexpr const char* kStr_ZGPlacement_Bottom = "Bottom";
inline constexpr const char* kStr_ZGPlacement_Top = "Top";
inline constexpr const char* kStr_ZGPlacement_Center = "Center";
inline constexpr const char* kStr_ZGPlacement_Stretch = "Stretch";

// One entry of a table that maps numbers to words. A table is an array of entries ended by one
// whose word is empty; the first match wins. The tables belong to their users.
struct ZKValueEnums {
    uint32_t value;
    ZKString word;
};
// The index of the first entry with that number / that word (an empty word never matches), or
// 0xFFFFFFFF.
unsigned int ZKValueEnumsFindEnum(const ZKValueEnums* table, uint32_t value);
unsigned int ZKValueEnumsFindWord(const ZKValueEnums* table, const ZKString& word);

ZKValue& ZKValueSetasBool(ZKValue* value, bool x);
ZKValue ZKValueSetasBool(bool x);
bool ZKValueGetasBool(const ZKValue& value, bool* out, bool convert);
bool ZKValueGetasBool(const ZKValue& value, bool convert);

// Signed integers: read as ZKValue::GetasInteger, keeping the low bits of the output's width.
ZKValue& ZKValueSetasSInt(ZKValue* value, long long x);
ZKValue ZKValueSetasSInt(long long x);
bool ZKValueGetasSInt(const ZKValue& value, signed char* out, bool convert);
bool ZKValueGetasSInt(const ZKValue& value, short* out, bool convert);
bool ZKValueGetasSInt(const ZKValue& value, int* out, bool convert);
bool ZKValueGetasSInt(const ZKValue& value, long* out, bool convert);
bool ZKValueGetasSInt(const ZKValue& value, long long* out, bool convert);
int ZKValueGetasSInt(const ZKValue& value, bool convert);

// Unsigned integers: stored by their 64 bits; reading fails for a negative integer, else keeps
// the low bits of the output's width.
ZKValue& ZKValueSetasUInt(ZKValue* value, unsigned long long x);
ZKValue ZKValueSetasUInt(unsigned long long x);
bool ZKValueGetasUInt(const ZKValue& value, unsigned char* out, bool convert);
bool ZKValueGetasUInt(const ZKValue& value, unsigned short* out, bool convert);
bool ZKValueGetasUInt(const ZKValue& value, unsigned int* out, bool convert);
bool ZKValueGetasUInt(const ZKValue& value, unsigned long* out, bool convert);
bool ZKValueGetasUInt(const ZKValue& value, unsigned long long* out, bool convert);
unsigned int ZKValueGetasUInt(const ZKValue& value, bool convert);

ZKValue& ZKValueSetasFloat32(ZKValue* value, float x);
ZKValue ZKValueSetasFloat32(float x);
bool ZKValueGetasFloat32(const ZKValue& value, float* out, bool convert);
float ZKValueGetasFloat32(const ZKValue& value, bool convert);

ZKValue& ZKValueSetasFloat64(ZKValue* value, double x);
ZKValue ZKValueSetasFloat64(double x);
bool ZKValueGetasFloat64(const ZKValue& value, double* out, bool convert);
double ZKValueGetasFloat64(const ZKValue& value, bool convert);

ZKValue& ZKValueSetasZGCoord(ZKValue* value, ZGCoord x);
ZKValue ZKValueSetasZGCoord(ZGCoord x);
bool ZKValueGetasZGCoord(const ZKValue& value, ZGCoord* out, bool convert);
ZGCoord ZKValueGetasZGCoord(const ZKValue& value, bool convert);

// Texts are never converted: only a 'strg' reads. The returning reader gives the held text or
// kZKNullString.
ZKValue& ZKValueSetasZKString(ZKValue* value, const ZKString& x);
ZKValue ZKValueSetasZKString(const ZKString& x);
bool ZKValueGetasZKString(const ZKValue& value, ZKString* out);
const ZKString& ZKValueGetasZKString(const ZKValue& value);

// A 'strg' gives the path (backslashes turned into "/"); anything else empties *out and gives
// false.
ZKValue& ZKValueSetasZKFilePath(ZKValue* value, const ZKFilePath& x);
ZKValue ZKValueSetasZKFilePath(const ZKFilePath& x);
bool ZKValueGetasZKFilePath(const ZKValue& value, ZKFilePath* out);
ZKFilePath ZKValueGetasZKFilePath(const ZKValue& value);

// Reading: an empty value fails with *out untouched; otherwise *out is emptied, the value must be
// a 'strg', split at "," and ";" (white space trimmed), each part a hexadecimal number whose low
// 16 bits are a code unit other than 0; the first part that does not read gives false with *out
// empty. The empty text is the empty array.
ZKValue& ZKValueSetasZKUniChars(ZKValue* value, const ZKUniChars& x);
ZKValue ZKValueSetasZKUniChars(const ZKUniChars& x);
bool ZKValueGetasZKUniChars(const ZKValue& value, ZKUniChars* out);
ZKUniChars ZKValueGetasZKUniChars(const ZKValue& value);

// Arrays: an empty value fails with *out untouched; otherwise *out is emptied, the value must be
// an 'arry' and every element must read (texts: 'strg' only), or the result is false with *out
// empty.
ZKValue& ZKValueSetasZKStringArray(ZKValue* value, const ZKStringArray& x);
ZKValue ZKValueSetasZKStringArray(const ZKStringArray& x);
bool ZKValueGetasZKStringArray(const ZKValue& value, ZKStringArray* out);

ZKValue& ZKValueSetasZKFilePathArray(ZKValue* value, const ZKFilePathArray& x);
ZKValue ZKValueSetasZKFilePathArray(const ZKFilePathArray& x);
bool ZKValueGetasZKFilePathArray(const ZKValue& value, ZKFilePathArray* out);

// Containers and byte blocks: only a value of the same type reads, copied; the returning readers
// give the held object or the shared empty one.
ZKValue& ZKValueSetasZKValueArray(ZKValue* value, const ZKValueArray& x);
ZKValue ZKValueSetasZKValueArray(const ZKValueArray& x);
bool ZKValueGetasZKValueArray(const ZKValue& value, ZKValueArray* out);
const ZKValueArray& ZKValueGetasZKValueArray(const ZKValue& value);

ZKValue& ZKValueSetasZKDictionary(ZKValue* value, const ZKDictionary& x);
ZKValue ZKValueSetasZKDictionary(const ZKDictionary& x);
bool ZKValueGetasZKDictionary(const ZKValue& value, ZKDictionary* out);
const ZKDictionary& ZKValueGetasZKDictionary(const ZKValue& value);

ZKValue& ZKValueSetasBinary(ZKValue* value, const ZKMemoryBlock& x);
ZKValue ZKValueSetasBinary(const ZKMemoryBlock& x);
bool ZKValueGetasBinary(const ZKValue& value, ZKMemoryBlock* out);
const ZKMemoryBlock& ZKValueGetasBinary(const ZKValue& value);

// A 'strg' read as strGetasZGColor reads it (three or four components, alpha 255 when three,
// each limited to 255); convert is ignored.
ZKValue& ZKValueSetasZGColor(ZKValue* value, ZGColor x);
ZKValue ZKValueSetasZGColor(ZGColor x);
bool ZKValueGetasZGColor(const ZKValue& value, ZGColor* out, bool convert);
ZGColor ZKValueGetasZGColor(const ZKValue& value, bool convert);

// Dictionary-shaped types: a non-empty 'dict' whose every key reads as a real (with convert, as
// ZKValue::GetasFloat converts); *out is written only when every key was read.
ZKValue& ZKValueSetasZGPoint(ZKValue* value, const ZGPoint& x);
ZKValue ZKValueSetasZGPoint(const ZGPoint& x);
bool ZKValueGetasZGPoint(const ZKValue& value, ZGPoint* out, bool convert);
ZGPoint ZKValueGetasZGPoint(const ZKValue& value, bool convert);

ZKValue& ZKValueSetasZGSize(ZKValue* value, const ZGSize& x);
ZKValue ZKValueSetasZGSize(const ZGSize& x);
bool ZKValueGetasZGSize(const ZKValue& value, ZGSize* out, bool convert);
ZGSize ZKValueGetasZGSize(const ZKValue& value, bool convert);

// "x1", "y1" hold the first corner (x0, y0); "x2", "y2" the second (x1, y1).
ZKValue& ZKValueSetasZGRect(ZKValue* value, const ZGRect& x);
ZKValue ZKValueSetasZGRect(const ZGRect& x);
bool ZKValueGetasZGRect(const ZKValue& value, ZGRect* out, bool convert);
ZGRect ZKValueGetasZGRect(const ZKValue& value, bool convert);

ZKValue& ZKValueSetasZGInterval(ZKValue* value, const ZGInterval& x);
ZKValue ZKValueSetasZGInterval(const ZGInterval& x);
bool ZKValueGetasZGInterval(const ZKValue& value, ZGInterval* out, bool convert);
ZGInterval ZKValueGetasZGInterval(const ZKValue& value, bool convert);

// Written: "h" is "Stretch" (bit 4), "Right" (2), "Center" (1) or "Left"; "v" is "Stretch"
// (0x40), "Top" (0x20), "Center" (0x10) or "Bottom", the first that applies. Read: a non-empty
// 'dict' whose "h" and "v" are texts; "Stretch" reads with the centre bit too (5 and 0x50), an
// unknown word as 0. convert is ignored.
ZKValue& ZKValueSetasZGPlacement(ZKValue* value, ZGPlacement x);
ZKValue ZKValueSetasZGPlacement(ZGPlacement x);
bool ZKValueGetasZGPlacement(const ZKValue& value, ZGPlacement* out, bool convert);
ZGPlacement ZKValueGetasZGPlacement(const ZKValue& value, bool convert);

// Arrays of colours and points, read as the arrays above; points with convert.
ZKValue& ZKValueSetasZGColorArray(ZKValue* value, const ZGColorArray& x);
ZKValue ZKValueSetasZGColorArray(const ZGColorArray& x);
bool ZKValueGetasZGColorArray(const ZKValue& value, ZGColorArray* out, bool convert);
ZGColorArray ZKValueGetasZGColorArray(const ZKValue& value, bool convert);

ZKValue& ZKValueSetasZGPointArray(ZKValue* value, const ZGPointArray& x);
ZKValue ZKValueSetasZGPointArray(const ZGPointArray& x);
bool ZKValueGetasZGPointArray(const ZKValue& value, ZGPointArray* out, bool convert);
ZGPointArray ZKValueGetasZGPointArray(const ZKValue& value, bool convert);

// An enumerated number as the word of the first entry with that number (the empty text when
// none). Reading requires a 'strg' (else false, *out untouched); the number of the first entry
// whose word equals the text exactly, or 0 for an empty or unlisted word, with true.
ZKValue& ZKValueSetasEnum(ZKValue* value, uint32_t x, const ZKValueEnums* table);
ZKValue ZKValueSetasEnum(uint32_t x, const ZKValueEnums* table);
bool ZKValueGetasEnum(const ZKValue& value, uint32_t* out, const ZKValueEnums* table);
uint32_t ZKValueGetasEnum(const ZKValue& value, const ZKValueEnums* table);

// A flag set as the words, in table order, of every entry whose bits are all in the set (an
// entry numbered 0 always), separated by single spaces; the set 0 is the word of the entry
// numbered 0, or the empty text. Reading requires a 'strg' (else false, *out untouched); the
// numbers of the entries named by its space-separated words are ORed, unknown words ignored.
ZKValue& ZKValueSetasFlags(ZKValue* value, uint32_t x, const ZKValueEnums* table);
ZKValue ZKValueSetasFlags(uint32_t x, const ZKValueEnums* table);
bool ZKValueGetasFlags(const ZKValue& value, uint32_t* out, const ZKValueEnums* table);
uint32_t ZKValueGetasFlags(const ZKValue& value, const ZKValueEnums* table);
