// Values and dictionaries in binary files: documents, history files and object records hold them.
// Input: a byte-order byte (odd: big-endian), then the bytes of a value chunk or of a dictionary
// chunk. Whatever reads must write and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"

namespace {

// Reads one T from the input; when it reads, its written form must read back and write the same.
template <class T, class IsEmpty>
void ReadWriteRead(const uint8_t* data, size_t size, unsigned int order, IsEmpty isEmpty) {
    ZKFile input(data, static_cast<unsigned int>(size));
    Check(input.OpenForRead() == kZKNoErr);
    input.SetEndianness(order);
    T object;
    if (object.ReadFromFile(input) != kZKNoErr) {
        Check(isEmpty(object));
        return;
    }
    ZKFile first(kZKFileMemory);
    Check(first.CreateForReadWrite() == kZKNoErr);
    first.SetEndianness(order);
    Check(object.WriteToFile(first) == kZKNoErr);
    Check(first.SetPos(0) == kZKNoErr);
    T again;
    Check(again.ReadFromFile(first) == kZKNoErr);
    Check(first.IsEndOfFile(0));
    ZKFile second(kZKFileMemory);
    Check(second.CreateForReadWrite() == kZKNoErr);
    second.SetEndianness(order);
    Check(again.WriteToFile(second) == kZKNoErr);
    Check(StreamBytes(first) == StreamBytes(second));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned int order = (data[0] & 1) != 0 ? kZKFileBigEndian : kZKFileLittleEndian;
    ReadWriteRead<ZKValue>(data + 1, size - 1, order,
                           [](const ZKValue& value) { return value.IsEmpty(); });
    ReadWriteRead<ZKDictionary>(data + 1, size - 1, order, [](const ZKDictionary& dictionary) {
        return dictionary.IsEmpty();
    });
    return 0;
}
