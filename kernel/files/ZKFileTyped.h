#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernel/containers/ZTNumberArray.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/system/ZKEndian.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringEncoding.h"

class ZKFilePath;
class ZKString;
struct ZGColor;
struct ZGInterval;
struct ZGPoint;
struct ZGRect;
struct ZGSize;

// Typed reading and writing of numbers, geometry values, texts and counted arrays through a
// ZKFile, alike on disk files and memory streams.
//
// The byte-order argument `order` of every multi-byte value: 0 the file's own order
// (little-endian unless ZKFile::SetEndianness changed it), 1 big-endian, 2 little-endian.
// Every function returns 0 or the negative status of the failing file operation, which has
// already been logged. A failed read leaves a single value unspecified and an array empty.

// Whether numbers read or written with this order argument are big-endian.
inline bool ZKFileIsBigEndianOrder(const ZKFile& file, unsigned int order) {
    if (order == kZKFileBigEndian) return true;
    if (order == kZKFileLittleEndian) return false;
    return file.GetEndianness() == kZKFileBigEndian;
}

// One number of type N (an integer or a floating-point type) in the call's byte order. A save or
// a load moves millions of them: each is a copy into or out of the file's window or stream, made
// here, and a byte swap when the order is not the processor's. The bytes are swapped as an
// unsigned integer, so that a floating-point number never holds them in the wrong order.
template <class N>
using ZKFileNumberBits =
    std::conditional_t<sizeof(N) == 1, uint8_t,
                       std::conditional_t<sizeof(N) == 2, uint16_t,
                                          std::conditional_t<sizeof(N) == 4, uint32_t, uint64_t>>>;

template <class N>
inline bool ZKFileSwapsNumbers(const ZKFile& file, unsigned int order) {
    return sizeof(N) > 1 &&
           ZKFileIsBigEndianOrder(file, order) != (ZKFile::kEndianHost == kZKFileBigEndian);
}

template <class N>
inline int ZKFileReadNumber(const ZKFile& file, N* value, unsigned int order) {
    using Bits = ZKFileNumberBits<N>;
    static_assert(std::is_arithmetic_v<N> && sizeof(Bits) == sizeof(N));
    Bits bits;
    if (int err = file.Read(&bits, sizeof bits)) return err;
    if constexpr (sizeof(N) > 1) {
        if (ZKFileSwapsNumbers<N>(file, order)) bits = zk_endian_detail::Reverse(bits);
    }
    std::memcpy(value, &bits, sizeof bits);
    return kZKNoErr;
}

template <class N>
inline int ZKFileWriteNumber(ZKFile& file, N value, unsigned int order) {
    using Bits = ZKFileNumberBits<N>;
    static_assert(std::is_arithmetic_v<N> && sizeof(Bits) == sizeof(N));
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    if constexpr (sizeof(N) > 1) {
        if (ZKFileSwapsNumbers<N>(file, order)) bits = zk_endian_detail::Reverse(bits);
    }
    return file.Write(&bits, sizeof bits);
}

// Blocks of count items of itemSize bytes (0: the size of one N), made of numbers of type N that
// are converted one by one; count 0 succeeds without touching the file. Reads convert in place
// after the read; writes convert a copy, never the caller's data.
template <class N>
int _NumbersCalibrated_ReadT(const ZKFile& file, void* buffer, unsigned int count,
                             unsigned int itemSize, unsigned int order);
template <class N>
int _NumbersCalibrated_WriteT(ZKFile& file, const void* data, unsigned int count,
                              unsigned int itemSize, unsigned int order);

// B carries the tag of the number-array type that uses it (0 or 32) and changes nothing.
template <class N, int B = 0>
struct ZTNumbersLow {
    static int SkipFromFile(const ZKFile& file, unsigned int count, unsigned int itemSize);
    static int ReadFromFile(const ZKFile& file, void* buffer, unsigned int count,
                            unsigned int itemSize, unsigned int order) {
        return _NumbersCalibrated_ReadT<N>(file, buffer, count, itemSize, order);
    }
    static int WriteToFile(ZKFile& file, const void* data, unsigned int count,
                           unsigned int itemSize, unsigned int order) {
        return _NumbersCalibrated_WriteT<N>(file, data, count, itemSize, order);
    }
};

// One byte.
inline int ZKFileReadSInt8(const ZKFile& file, int8_t* value) {
    return ZKFileReadNumber(file, value, 0);
}
inline int ZKFileWriteSInt8(ZKFile& file, int8_t value) {
    return ZKFileWriteNumber(file, value, 0);
}
inline int ZKFileReadUInt8(const ZKFile& file, uint8_t* value) {
    return ZKFileReadNumber(file, value, 0);
}
inline int ZKFileWriteUInt8(ZKFile& file, uint8_t value) {
    return ZKFileWriteNumber(file, value, 0);
}
// One byte: any value but 0 reads as true; writes 1 or 0.
inline int ZKFileReadBool(const ZKFile& file, bool* value) {
    uint8_t byte = 0;
    if (int err = ZKFileReadNumber(file, &byte, 0)) return err;
    *value = byte != 0;
    return kZKNoErr;
}
inline int ZKFileWriteBool(ZKFile& file, bool value) {
    return ZKFileWriteNumber(file, static_cast<uint8_t>(value ? 1 : 0), 0);
}

// ZKFileRead<Name> and ZKFileWrite<Name> for the numbers of one type: SInt16, UInt16, SInt32,
// UInt32, SInt64, UInt64 and Float64 here, ZGCoord with the geometry values.
#define ZK_FILE_NUMBER_FORM(Name, Type)                                                    \
    inline int ZKFileRead##Name(const ZKFile& file, Type* value, unsigned int order = 0) { \
        return ZKFileReadNumber(file, value, order);                                       \
    }                                                                                      \
    inline int ZKFileWrite##Name(ZKFile& file, Type value, unsigned int order = 0) {       \
        return ZKFileWriteNumber(file, value, order);                                      \
    }
ZK_FILE_NUMBER_FORM(SInt16, int16_t)
ZK_FILE_NUMBER_FORM(UInt16, uint16_t)
ZK_FILE_NUMBER_FORM(SInt32, int32_t)
ZK_FILE_NUMBER_FORM(UInt32, uint32_t)
ZK_FILE_NUMBER_FORM(SInt64, int64_t)
ZK_FILE_NUMBER_FORM(UInt64, uint64_t)
ZK_FILE_NUMBER_FORM(Float64, double)

// A 32-bit float, read as it is or widened into a double; written narrowed to the nearest float.
inline int ZKFileReadFloat32(const ZKFile& file, float* value, unsigned int order = 0) {
    return ZKFileReadNumber(file, value, order);
}
inline int ZKFileReadFloat32(const ZKFile& file, double* value, unsigned int order = 0) {
    float narrow = 0.0f;
    if (int err = ZKFileReadNumber(file, &narrow, order)) return err;
    *value = narrow;
    return kZKNoErr;
}
inline int ZKFileWriteFloat32(ZKFile& file, double value, unsigned int order = 0) {
    return ZKFileWriteNumber(file, static_cast<float>(value), order);
}

// Geometry values as consecutive 64-bit floats in their fields' order; a colour as its four bytes
// R, G, B, A, never converted.
ZK_FILE_NUMBER_FORM(ZGCoord, double)
#undef ZK_FILE_NUMBER_FORM
int ZKFileReadZGPoint(const ZKFile& file, ZGPoint* value, unsigned int order = 0);
int ZKFileWriteZGPoint(ZKFile& file, const ZGPoint& value, unsigned int order = 0);
int ZKFileReadZGSize(const ZKFile& file, ZGSize* value, unsigned int order = 0);
int ZKFileWriteZGSize(ZKFile& file, const ZGSize& value, unsigned int order = 0);
int ZKFileReadZGInterval(const ZKFile& file, ZGInterval* value, unsigned int order = 0);
int ZKFileWriteZGInterval(ZKFile& file, const ZGInterval& value, unsigned int order = 0);
int ZKFileReadZGRect(const ZKFile& file, ZGRect* value, unsigned int order = 0);
int ZKFileWriteZGRect(ZKFile& file, const ZGRect& value, unsigned int order = 0);
int ZKFileReadZGColor(const ZKFile& file, ZGColor* value);
int ZKFileWriteZGColor(ZKFile& file, ZGColor value);

// Texts and paths in the string file form (ZKString::WriteToFile).
int ZKFileReadZKString(const ZKFile& file, ZKString* value);
int ZKFileWriteZKString(ZKFile& file, const ZKString& value);
int ZKFileReadZKFilePath(const ZKFile& file, ZKFilePath* value);
int ZKFileWriteZKFilePath(ZKFile& file, const ZKFilePath& value);
// UTF-16 code units as a counted array of 16-bit numbers.
int ZKFileReadZKUniChars(const ZKFile& file, ZKUniStringArray* value, unsigned int order = 0);
int ZKFileWriteZKUniChars(ZKFile& file, const ZKUniStringArray& value, unsigned int order = 0);

// Moves forward by n bytes (ZKFile::Skip).
inline int ZKFileSkipBytes(const ZKFile& file, unsigned long long n) {
    return file.Skip(n);
}

// Checks that n bytes remain after the position, before the end of the file and the end of the
// chunk being read under a ZKFileChunkBound (ZKFileChunk.h); −890 (logged) when they do not (also
// for n = 0 with the position past either end), so that a count read from a damaged file never
// sizes an allocation.
inline int ZKFileCheckBytesLeft(const ZKFile& file, unsigned long long n) {
    return file.CheckBytesLeft(n);
}

// Counted arrays: a 32-bit count in the call's order, then the items converted number by number.
// Reading checks the count against the bytes left before sizing the array; on failure the array
// is left empty. Skipping reads the count and moves past the items without touching the array.
template <class T, class N, int B>
int ZKFileReadNumbersT(const ZKFile& file, ZTNumberArray<T, N, B>* array, unsigned int order = 0) {
    array->clear();
    uint32_t count = 0;
    if (int err = ZKFileReadUInt32(file, &count, order)) return err;
    if (count == 0) return 0;
    if (int err = ZKFileCheckBytesLeft(file, static_cast<unsigned long long>(count) * sizeof(T))) {
        return err;
    }
    array->resize(count);
    const int err = ZTNumbersLow<N, B>::ReadFromFile(file, array->data(), count, sizeof(T), order);
    if (err != 0) array->clear();
    return err;
}

template <class T, class N, int B>
int ZKFileWriteNumbersT(ZKFile& file, const ZTNumberArray<T, N, B>& array, unsigned int order = 0) {
    const auto count = static_cast<uint32_t>(array.size());
    if (int err = ZKFileWriteUInt32(file, count, order)) return err;
    return ZTNumbersLow<N, B>::WriteToFile(file, array.data(), count, sizeof(T), order);
}

template <class T, class N, int B>
int ZKFileSkipNumbersT(const ZKFile& file, const ZTNumberArray<T, N, B>&, unsigned int order = 0) {
    uint32_t count = 0;
    if (int err = ZKFileReadUInt32(file, &count, order)) return err;
    return ZTNumbersLow<N, B>::SkipFromFile(file, count, sizeof(T));
}

template <class N, int B>
int ZTNumbersLow<N, B>::SkipFromFile(const ZKFile& file, unsigned int count,
                                     unsigned int itemSize) {
    if (itemSize == 0) itemSize = sizeof(N);
    return ZKFileSkipBytes(file, static_cast<unsigned long long>(count) * itemSize);
}
