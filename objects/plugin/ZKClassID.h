#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKNSClientID.h"

class ZKFile;
class ZKValue;

// The identifier of an object class: up to seven ASCII characters in one 64-bit number, the
// first character in the least significant byte, every byte after the last character 0. IDs
// that begin with "_" belong to the built-in classes. Ordered as unsigned numbers, which is not
// alphabetical: a shorter ID sorts first, IDs of one length compare from their last character.
using ZKClassID = uint64_t;
inline constexpr ZKClassID kZKNullClassID = 0;

// A set of class bits. Each registered class owns one bit; a class's mask is its bit and its
// ancestors' bits, and X is of class K or a subclass exactly when (mask of X & bit of K) equals
// the bit of K.
using ZKClassQCast = uint64_t;
inline constexpr ZKClassQCast kZKNullClassQCast = 0;
// The number of bits, hence of classes.
inline constexpr unsigned int kZKClassQCastMaxCount = 64;

// The ID of a text constant: its first seven characters.
template <size_t N>
constexpr ZKClassID ZKClassIDMake(const char (&text)[N]) {
    ZKClassID id = 0;
    for (size_t i = 0; i < N - 1 && i < 7 && text[i] != '\0'; ++i) {
        id |= static_cast<ZKClassID>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return id;
}

// The ID of the first seven characters of a text (fewer when it is shorter).
ZKClassID ZKClassIDFromText(ZKStringPiece text);
// The ID's characters up to its first zero byte.
ZKString ZKClassIDToString(ZKClassID id);

// File form: the eight bytes in memory order, never converted. Exactly 8 bytes are read or
// written; the file's status is returned.
int ZKFileReadZKClassID(const ZKFile& file, ZKClassID* id);
int ZKFileWriteZKClassID(ZKFile& file, ZKClassID id);

// Value form: the ID's text as a text value. Reading takes a text value's first seven characters
// (true), or leaves *id alone for any other value (false); the returning form gives the null ID
// then.
bool ZKValueGetasZKClassID(const ZKValue& value, ZKClassID* id);
ZKClassID ZKValueGetasZKClassID(const ZKValue& value);
ZKValue& ZKValueSetasZKClassID(ZKValue* value, ZKClassID id);
ZKValue ZKValueSetasZKClassID(ZKClassID id);
