#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kernel/files/ZKFile.h"

// An open memory stream for tests of binary forms: empty and writable in the given byte order, or
// holding bytes to read.
class MemoryStream {
public:
    using Bytes = std::vector<unsigned char>;

    explicit MemoryStream(unsigned int order = kZKFileLittleEndian) : fFile(kZKFileMemory) {
        fFile.SetEndianness(order);
        EXPECT_EQ(fFile.CreateForReadWrite(), 0);
    }
    explicit MemoryStream(const Bytes& bytes, unsigned int order = kZKFileLittleEndian)
        : fFile(bytes.data(), static_cast<unsigned int>(bytes.size())) {
        fFile.SetEndianness(order);
        EXPECT_EQ(fFile.OpenForRead(), 0);
    }
    ZKFile& file() { return fFile; }
    // The bytes written so far.
    Bytes bytes() const {
        const void* data = nullptr;
        unsigned long long size = 0;
        fFile.GetMemoryStreamDataPtr(&data, &size);
        const auto* p = static_cast<const unsigned char*>(data);
        return Bytes(p, p + size);
    }
    unsigned long long pos() const {
        unsigned long long p = 0;
        fFile.GetPos(&p);
        return p;
    }
    void rewind() { fFile.SetPos(0); }

private:
    ZKFile fFile;
};
