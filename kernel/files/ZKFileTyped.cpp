#include "kernel/files/ZKFileTyped.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"

namespace {

// Reverses the bytes of every element of width bytes in the block.
void LowSwapElements(unsigned char* bytes, unsigned long long size, unsigned int width) {
    for (unsigned long long i = 0; i + width <= size; i += width) {
        std::reverse(bytes + i, bytes + i + width);
    }
}

// Small writes convert in a fixed local buffer, so that writing a number, a point or a rectangle
// uses no heap memory.
constexpr unsigned int kLocalConversion = 32;

template <class T>
int LowRead(const ZKFile& file, T* value, unsigned int order) {
    return _NumbersCalibrated_ReadT<T>(file, value, 1, sizeof(T), order);
}

template <class T>
int LowWrite(ZKFile& file, T value, unsigned int order) {
    return _NumbersCalibrated_WriteT<T>(file, &value, 1, sizeof(T), order);
}

// The string file form: a 32-bit length L, a multiple of 4, in the file's order, then L bytes of
// UTF-8 padded with zeros.
int LowWriteStringForm(ZKFile& file, const ZKString& text) {
    const ZKString utf8 =
        ZKStringCopyWithEncoding(text, kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
    const unsigned long long length = utf8.Length();
    const unsigned long long padded = (length + 3) & ~3ull;
    if (padded > 0xFFFFFFFFull) {
        return ZKLogError(kZKErrDataTooBig, "Text of %llu bytes is too long for a file", length);
    }
    if (int err = ZKFileWriteUInt32(file, static_cast<uint32_t>(padded), 0)) return err;
    if (int err = file.Write(utf8.data(), length)) return err;
    return ZKFileWriteZeros(file, padded - length);
}

int LowReadStringForm(const ZKFile& file, std::string* utf8) {
    utf8->clear();
    uint32_t length = 0;
    if (int err = ZKFileReadUInt32(file, &length, 0)) return err;
    if (length == 0) return kZKNoErr;
    if (int err = ZKFileCheckBytesLeft(file, length)) return err;
    utf8->resize(length);
    if (int err = file.Read(utf8->data(), length)) {
        utf8->clear();
        return err;
    }
    const size_t end = utf8->find_last_not_of('\0');
    utf8->resize(end == std::string::npos ? 0 : end + 1);
    return kZKNoErr;
}

constexpr uint32_t kBinaSignature = ZKFourCC("bina");

}  // namespace

bool ZKFileIsBigEndianOrder(const ZKFile& file, unsigned int order) {
    if (order == kZKFileBigEndian) return true;
    if (order == kZKFileLittleEndian) return false;
    return file.GetEndianness() == kZKFileBigEndian;
}

template <class N>
int _NumbersCalibrated_ReadT(const ZKFile& file, void* buffer, unsigned int count,
                             unsigned int itemSize, unsigned int order) {
    if (count == 0) return kZKNoErr;
    if (itemSize == 0) itemSize = sizeof(N);
    const unsigned long long size = static_cast<unsigned long long>(count) * itemSize;
    if (int err = file.Read(buffer, size)) return err;
    if (sizeof(N) > 1 &&
        ZKFileIsBigEndianOrder(file, order) != (ZKFile::kEndianHost == kZKFileBigEndian)) {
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
    if (sizeof(N) == 1 ||
        ZKFileIsBigEndianOrder(file, order) == (ZKFile::kEndianHost == kZKFileBigEndian)) {
        return file.Write(data, size);
    }
    unsigned char local[kLocalConversion];
    std::unique_ptr<unsigned char[]> heap;
    unsigned char* copy = local;
    if (size > kLocalConversion) {
        heap.reset(new unsigned char[size]);
        copy = heap.get();
    }
    std::memcpy(copy, data, size);
    LowSwapElements(copy, size, sizeof(N));
    return file.Write(copy, size);
}

#define ZK_NUMBERS_INSTANCE(N)                                                                  \
    template int _NumbersCalibrated_ReadT<N>(const ZKFile&, void*, unsigned int, unsigned int,  \
                                             unsigned int);                                     \
    template int _NumbersCalibrated_WriteT<N>(ZKFile&, const void*, unsigned int, unsigned int, \
                                              unsigned int);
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

int ZKFileReadSInt8(const ZKFile& file, int8_t* value) {
    return file.Read(value, 1);
}
int ZKFileWriteSInt8(ZKFile& file, int8_t value) {
    return file.Write(&value, 1);
}
int ZKFileReadUInt8(const ZKFile& file, uint8_t* value) {
    return file.Read(value, 1);
}
int ZKFileWriteUInt8(ZKFile& file, uint8_t value) {
    return file.Write(&value, 1);
}

int ZKFileReadBool(const ZKFile& file, bool* value) {
    uint8_t byte = 0;
    if (int err = file.Read(&byte, 1)) return err;
    *value = byte != 0;
    return kZKNoErr;
}

int ZKFileWriteBool(ZKFile& file, bool value) {
    const uint8_t byte = value ? 1 : 0;
    return file.Write(&byte, 1);
}

int ZKFileReadSInt16(const ZKFile& file, int16_t* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteSInt16(ZKFile& file, int16_t value, unsigned int order) {
    return LowWrite(file, value, order);
}
int ZKFileReadUInt16(const ZKFile& file, uint16_t* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteUInt16(ZKFile& file, uint16_t value, unsigned int order) {
    return LowWrite(file, value, order);
}
int ZKFileReadSInt32(const ZKFile& file, int32_t* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteSInt32(ZKFile& file, int32_t value, unsigned int order) {
    return LowWrite(file, value, order);
}
int ZKFileReadUInt32(const ZKFile& file, uint32_t* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteUInt32(ZKFile& file, uint32_t value, unsigned int order) {
    return LowWrite(file, value, order);
}
int ZKFileReadSInt64(const ZKFile& file, int64_t* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteSInt64(ZKFile& file, int64_t value, unsigned int order) {
    return LowWrite(file, value, order);
}
int ZKFileReadUInt64(const ZKFile& file, uint64_t* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteUInt64(ZKFile& file, uint64_t value, unsigned int order) {
    return LowWrite(file, value, order);
}
int ZKFileReadFloat32(const ZKFile& file, float* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileReadFloat64(const ZKFile& file, double* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteFloat64(ZKFile& file, double value, unsigned int order) {
    return LowWrite(file, value, order);
}

int ZKFileReadFloat32(const ZKFile& file, double* value, unsigned int order) {
    float narrow = 0.0f;
    if (int err = LowRead(file, &narrow, order)) return err;
    *value = narrow;
    return kZKNoErr;
}

int ZKFileWriteFloat32(ZKFile& file, double value, unsigned int order) {
    return LowWrite(file, static_cast<float>(value), order);
}

int ZKFileReadZGCoord(const ZKFile& file, double* value, unsigned int order) {
    return LowRead(file, value, order);
}
int ZKFileWriteZGCoord(ZKFile& file, double value, unsigned int order) {
    return LowWrite(file, value, order);
}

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

int ZKFileWriteZKUniChars(ZKFile& file, const ZKUniStringArray& value, unsigned int order) {
    return ZKFileWriteNumbersT(file, value, order);
}

int ZKFileSkipBytes(const ZKFile& file, unsigned long long n) {
    return file.Skip(n);
}

int ZKFileCheckBytesLeft(const ZKFile& file, unsigned long long n) {
    unsigned long long pos = 0, size = 0;
    if (int err = file.GetPos(&pos)) return err;
    if (int err = file.GetFileInfo(&size, nullptr, nullptr)) return err;
    const unsigned long long end = std::min(size, file.GetReadBound());
    if (pos <= end && n <= end - pos) return kZKNoErr;
    return file.LogFileError(kZKErrFileRead, false);
}

int ZKString::WriteToFile(ZKFile& file) const {
    return LowWriteStringForm(file, *this);
}

int ZKString::ReadFromFile(const ZKFile& file) {
    std::string utf8;
    const int err = LowReadStringForm(file, &utf8);
    if (err != 0) {
        Clear();
        return err;
    }
    *this = ZKStringCopyWithEncoding(ZKString(std::move(utf8)), kZKStringEncodingUTF8,
                                     kZKStringEncodingMacRoman);
    return kZKNoErr;
}

int ZKString::SkipFromFile(const ZKFile& file) {
    uint32_t length = 0;
    if (int err = ZKFileReadUInt32(file, &length, 0)) return err;
    return file.Skip(length);
}

// In files a path's "/" is stored as the byte 0x01.
int ZKFilePath::WriteToFile(ZKFile& file) const {
    ZKString stored(String());
    stored.ReplaceAll("/", "\x01");
    return stored.WriteToFile(file);
}

int ZKFilePath::ReadFromFile(const ZKFile& file) {
    ZKString stored;
    const int err = stored.ReadFromFile(file);
    stored.ReplaceAll("\x01", "/");
    Assign(stored);
    return err;
}

int ZKFilePath::SkipFromFile(const ZKFile& file) {
    return ZKString::SkipFromFile(file);
}

int ZKMemoryBlock::WriteToFile(ZKFile& file) const {
    const unsigned long long length = Size();
    const unsigned long long padded = (length + 3) & ~3ull;
    if (padded + 4 > 0xFFFFFFFFull) {
        return ZKLogError(kZKErrDataTooBig, "Block of %llu bytes is too big for a file", length);
    }
    if (int err = ZKFileWriteSignat32(file, kBinaSignature)) return err;
    if (int err = ZKFileWriteUInt32(file, static_cast<uint32_t>(padded + 4), 0)) return err;
    if (int err = ZKFileWriteUInt32(file, static_cast<uint32_t>(length), 0)) return err;
    if (int err = file.Write(Data(), length)) return err;
    return ZKFileWriteZeros(file, padded - length);
}

int ZKMemoryBlock::ReadFromFile(const ZKFile& file) {
    ZKFileChunk chunk;
    chunk.signature = kBinaSignature;
    if (int err = ZKFileCheckChunkHeader(file, &chunk)) {
        Free();
        return err;
    }
    const ZKFileChunkBound bound(file, chunk);
    // The chunk lies inside the file and the chunk around it, and its count inside the chunk, so
    // that the end it returns to is past every byte it read.
    uint32_t length = 0;
    int err = ZKFileCheckBytesLeft(file, chunk.size);
    if (err == 0) err = ZKFileReadUInt32(file, &length, 0);
    if (err == 0) err = ZKFileCheckBytesLeft(file, length);
    if (err == 0) {
        Allocate(length, false);
        err = file.Read(MutableData(), length);
    }
    if (err == 0) err = ZKFileGotoChunkEnd(file, chunk);
    if (err != 0) Free();
    return err;
}

int ZKMemoryBlock::SkipFromFile(const ZKFile& file) {
    ZKFileChunk chunk;
    chunk.signature = kBinaSignature;
    if (int err = ZKFileCheckChunkHeader(file, &chunk)) return err;
    return ZKFileGotoChunkEnd(file, chunk);
}
