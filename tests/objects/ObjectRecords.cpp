/*
 * Turns objects into record bytes and back through in-memory files, and helps build byte sequences
 * piece by piece.
 */
#include "tests/objects/ObjectRecords.h"

#include <gtest/gtest.h>

#include "kernel/files/ZKFile.h"
#include "objects/plugin/ZKObject.h"

std::vector<uint8_t> RecordOf(const ZKObject* object, unsigned int order) {
    ZKFile file(kZKFileMemory);
    // The order is set before anything is written, so the whole record uses it.
    file.SetEndianness(order);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(ZKClass::WriteObjectToFile(object, file), 0);
    const void* data = nullptr;
    unsigned long long size = 0;
    EXPECT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied because file is a local and ends on return.
    return std::vector<uint8_t>(bytes, bytes + size);
}

ZKObject* ObjectFrom(const std::vector<uint8_t>& record, unsigned int mode, unsigned int order) {
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    file.SetEndianness(order);
    EXPECT_EQ(file.OpenForRead(), 0);
    return ZKClass::NewObjectFromFile(nullptr, file, mode);
}

void Append(std::vector<uint8_t>* bytes, std::initializer_list<uint8_t> more) {
    bytes->insert(bytes->end(), more);
}

void AppendText(std::vector<uint8_t>* bytes, const char* text, size_t size) {
    // The size decides how much is read, not a zero byte, so text must hold at least that many.
    bytes->insert(bytes->end(), text, text + size);
}
