/*
 * Moves blocks of numbers between a ZKFile and memory, reversing bytes when the call's order
 * differs from the processor's. The read and write templates do this work. The geometry functions
 * feed them one structure seen as a run of doubles, and the UTF-16 functions reach them through
 * the counted-array templates of the header. Colours go straight to the file as bytes, while texts
 * and paths use their own classes' file form.
 */
#include "kernel/files/ZKFileTyped.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"

namespace {

// Reverses the bytes of every element of width bytes in the block.
void LowSwapElements(unsigned char* bytes, unsigned long long size, unsigned int width) {
    // Only whole elements are reversed: with size 10 and width 4 the elements at 0 and 4 are
    // swapped and bytes 8 and 9 stay as they are. The width must not be 0, or the loop would not
    // advance.
    for (unsigned long long i = 0; i + width <= size; i += width) {
        std::reverse(bytes + i, bytes + i + width);
    }
}

// Small writes convert in a fixed local buffer, so that writing a number, a point or a rectangle
// uses no heap memory.
constexpr unsigned int kLocalConversion = 32;

}  // namespace

template <class N>
int _NumbersCalibrated_ReadT(const ZKFile& file, void* buffer, unsigned int count,
                             unsigned int itemSize, unsigned int order) {
    // Returning here keeps a zero count from touching the file, so buffer may be null then.
    if (count == 0) return kZKNoErr;
    if (itemSize == 0) itemSize = sizeof(N);
    // Widened before multiplying: 0x20000000 items of 8 bytes are 4 GiB, which would wrap to 0 in
    // 32 bits.
    const unsigned long long size = static_cast<unsigned long long>(count) * itemSize;
    if (int err = file.Read(buffer, size)) return err;
    if (ZKFileSwapsNumbers<N>(file, order)) {
        // The swap unit is the number, not the item: a 32-byte item of doubles is reversed as four
        // groups of 8, so its fields keep their places.
        LowSwapElements(static_cast<unsigned char*>(buffer), size, sizeof(N));
    }
    return kZKNoErr;
}

template <class N>
int _NumbersCalibrated_WriteT(ZKFile& file, const void* data, unsigned int count,
                              unsigned int itemSize, unsigned int order) {
    if (count == 0) return kZKNoErr;
    if (itemSize == 0) itemSize = sizeof(N);
    const unsigned long long size = static_cast<unsigned long long>(count) * itemSize;
    // With no swap needed, the caller's bytes go to the file directly, without a copy.
    if (!ZKFileSwapsNumbers<N>(file, order)) return file.Write(data, size);
    unsigned char local[kLocalConversion];
    std::unique_ptr<unsigned char[]> heap;
    unsigned char* copy = local;
    // Four doubles, 32 bytes, still fit the local buffer; 40 bytes take the heap, which the
    // unique_ptr frees on return.
    if (size > kLocalConversion) {
        heap.reset(new unsigned char[size]);
        copy = heap.get();
    }
    std::memcpy(copy, data, size);
    LowSwapElements(copy, size, sizeof(N));
    return file.Write(copy, size);
}

// The template bodies are visible only here, so a number type used elsewhere needs a line below;
// without one its callers compile but do not link.
#define ZK_NUMBERS_INSTANCE(N)                                                                  \
    template int _NumbersCalibrated_ReadT<N>(const ZKFile&, void*, unsigned int, unsigned int,  \
                                             unsigned int);                                     \
    template int _NumbersCalibrated_WriteT<N>(ZKFile&, const void*, unsigned int, unsigned int, \
                                              unsigned int);
// The three char types are distinct in C++, as are long and long long even at equal size, so each
// needs its own instance.
ZK_NUMBERS_INSTANCE(unsigned char)
ZK_NUMBERS_INSTANCE(signed char)
ZK_NUMBERS_INSTANCE(char)
ZK_NUMBERS_INSTANCE(unsigned short)
ZK_NUMBERS_INSTANCE(short)
ZK_NUMBERS_INSTANCE(unsigned int)
ZK_NUMBERS_INSTANCE(int)
ZK_NUMBERS_INSTANCE(unsigned long)
ZK_NUMBERS_INSTANCE(long)
ZK_NUMBERS_INSTANCE(unsigned long long)
ZK_NUMBERS_INSTANCE(long long)
ZK_NUMBERS_INSTANCE(float)
ZK_NUMBERS_INSTANCE(double)
#undef ZK_NUMBERS_INSTANCE

// Geometry values are plain structures of doubles, converted field by field.
#define ZK_GEOMETRY_FORM(Type)                                                               \
    static_assert(std::is_trivially_copyable_v<Type> && sizeof(Type) % sizeof(double) == 0); \
    int ZKFileRead##Type(const ZKFile& file, Type* value, unsigned int order) {              \
        return _NumbersCalibrated_ReadT<double>(file, value, 1, sizeof(Type), order);        \
    }                                                                                        \
    int ZKFileWrite##Type(ZKFile& file, const Type& value, unsigned int order) {             \
        return _NumbersCalibrated_WriteT<double>(file, &value, 1, sizeof(Type), order);      \
    }
ZK_GEOMETRY_FORM(ZGPoint)
ZK_GEOMETRY_FORM(ZGSize)
ZK_GEOMETRY_FORM(ZGInterval)
ZK_GEOMETRY_FORM(ZGRect)
#undef ZK_GEOMETRY_FORM

int ZKFileReadZGColor(const ZKFile& file, ZGColor* value) {
    // The colour is transferred as one block, so a change of its size must stop the build rather
    // than silently change the file format.
    static_assert(sizeof(ZGColor) == 4);
    return file.Read(value, sizeof(ZGColor));
}

int ZKFileWriteZGColor(ZKFile& file, ZGColor value) {
    return file.Write(&value, sizeof(ZGColor));
}

int ZKFileReadZKString(const ZKFile& file, ZKString* value) {
    return value->ReadFromFile(file);
}
int ZKFileWriteZKString(ZKFile& file, const ZKString& value) {
    return value.WriteToFile(file);
}
int ZKFileReadZKFilePath(const ZKFile& file, ZKFilePath* value) {
    return value->ReadFromFile(file);
}
int ZKFileWriteZKFilePath(ZKFile& file, const ZKFilePath& value) {
    return value.WriteToFile(file);
}

int ZKFileReadZKUniChars(const ZKFile& file, ZKUniStringArray* value, unsigned int order) {
    return ZKFileReadNumbersT(file, value, order);
}

// The count and the units share one order, so reading back needs the same order. An empty array
// writes just its four-byte count.
int ZKFileWriteZKUniChars(ZKFile& file, const ZKUniStringArray& value, unsigned int order) {
    return ZKFileWriteNumbersT(file, value, order);
}
