// The string's file form. It lives with the file layer rather than in kernel/text/: the files
// include the strings (paths, messages), so the strings include nothing of the files.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringEncoding.h"

namespace {

// The string file form: a 32-bit length L, a multiple of 4, in the file's order, then L bytes of
// UTF-8 padded with zeros.
// Texts up to this many bytes that are all ASCII, where both encodings agree (object names),
// are written from a local record: length, bytes and padding in one write, with no copy of the
// text converted on the heap.
constexpr size_t kLocalText = 240;

// Whether no byte has its high bit set. Eight bytes at a time, the last word overlapping the one
// before; a text shorter than a word as two overlapping halves: a name is a few bytes, and a
// loop over them byte by byte was a fifth of a save's work.
bool LowIsAscii(const unsigned char* chars, size_t size) {
    const auto word = [chars]<class T>(T, size_t at) {
        T value;
        std::memcpy(&value, chars + at, sizeof value);
        return static_cast<uint64_t>(value);
    };
    uint64_t high = 0;
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8) high |= word(uint64_t{}, i);
        high |= word(uint64_t{}, size - 8);
    } else if (size >= 4) {
        high = word(uint32_t{}, 0) | word(uint32_t{}, size - 4);
    } else {
        for (size_t i = 0; i < size; ++i) high |= chars[i];
    }
    return (high & 0x8080808080808080ull) == 0;
}

// memcpy, with a name's few bytes copied as two overlapping words rather than through a call.
void LowCopyText(unsigned char* to, const unsigned char* from, size_t size) {
    const auto ends = [to, from, size]<class T>(T) {
        T head, tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
    };
    if (size > 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        ends(uint64_t{});
    } else if (size >= 4) {
        ends(uint32_t{});
    } else {
        for (size_t i = 0; i < size; ++i) to[i] = from[i];
    }
}

int LowWriteStringForm(ZKFile& file, const ZKString& text) {
    const size_t size = text.Length();
    if (size <= kLocalText) {
        const auto* chars = reinterpret_cast<const unsigned char*>(text.data());
        if (LowIsAscii(chars, size)) {
            // Built where it goes when the file has the room at hand, else aside; only the
            // padding is zeroed: the record is written for every object saved.
            const auto padded = static_cast<uint32_t>((size + 3) & ~size_t{3});
            uint32_t length = padded;
            if (ZKFileSwapsNumbers<uint32_t>(file, 0)) length = __builtin_bswap32(length);
            unsigned char local[4 + kLocalText + 3];
            unsigned char* room = file.TakeWriteRoom(4 + padded);
            unsigned char* record = room != nullptr ? room : local;
            std::memset(record + padded, 0, 4);  // the last word, where the padding falls
            std::memcpy(record, &length, sizeof length);
            LowCopyText(record + 4, chars, size);
            return room != nullptr ? kZKNoErr : file.Write(local, 4 + padded);
        }
    }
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

}  // namespace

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
