/*
 * Converts class IDs to and from text, file bytes and values. Two byte helpers fix the character
 * order by shifting, so the result does not depend on the machine's byte order, and the value
 * functions go through the text form.
 */
#include "objects/plugin/ZKClassID.h"

#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

// The eight bytes of an ID in its file form: first character first.
void LowIDToBytes(ZKClassID id, unsigned char* bytes) {
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(id >> (8 * i));
}

ZKClassID LowIDFromBytes(const unsigned char* bytes, size_t count) {
    ZKClassID id = 0;
    // The byte is widened before the shift, which reaches 56 bits and would overflow an int. "ab"
    // gives 0x61 | 0x62 << 8 = 0x6261.
    for (size_t i = 0; i < count; ++i) id |= static_cast<ZKClassID>(bytes[i]) << (8 * i);
    return id;
}

}  // namespace

ZKClassID ZKClassIDFromText(ZKStringPiece text) {
    // Stopping at seven leaves the top byte 0.
    const size_t count = text.size() < 7 ? text.size() : 7;
    return LowIDFromBytes(reinterpret_cast<const unsigned char*>(text.data()), count);
}

ZKString ZKClassIDToString(ZKClassID id) {
    // The ninth byte stays 0 and ends the string even when all eight ID bytes are non-zero, as an
    // ID read from a file can be.
    unsigned char bytes[9] = {};
    LowIDToBytes(id, bytes);
    return ZKString(reinterpret_cast<const char*>(bytes));
}

int ZKFileReadZKClassID(const ZKFile& file, ZKClassID* id) {
    unsigned char bytes[8];
    // A failed read returns before *id is touched.
    if (int err = file.Read(bytes, sizeof bytes)) return err;
    *id = LowIDFromBytes(bytes, sizeof bytes);
    return 0;
}

int ZKFileWriteZKClassID(ZKFile& file, ZKClassID id) {
    unsigned char bytes[8];
    LowIDToBytes(id, bytes);
    return file.Write(bytes, sizeof bytes);
}

bool ZKValueGetasZKClassID(const ZKValue& value, ZKClassID* id) {
    const ZKString* text = value.GetasZKString();
    if (text == nullptr) return false;
    *id = ZKClassIDFromText(*text);
    return true;
}

ZKClassID ZKValueGetasZKClassID(const ZKValue& value) {
    // Preset because the call below leaves id unchanged for a value that is not text.
    ZKClassID id = kZKNullClassID;
    ZKValueGetasZKClassID(value, &id);
    return id;
}

ZKValue& ZKValueSetasZKClassID(ZKValue* value, ZKClassID id) {
    return ZKValueSetasZKString(value, ZKClassIDToString(id));
}

ZKValue ZKValueSetasZKClassID(ZKClassID id) {
    return ZKValueSetasZKString(ZKClassIDToString(id));
}
