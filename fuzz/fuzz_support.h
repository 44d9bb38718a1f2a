#pragma once

// What the fuzz targets share: a check that stops the run where a property fails, and the bytes a
// memory stream holds.
#include <cstdlib>
#include <vector>

#include "kernel/files/ZKFile.h"

// Aborts, so that the fuzzer keeps the input, when the property does not hold.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// The bytes written so far into a memory stream; empty for a file that is not one.
inline std::vector<unsigned char> StreamBytes(const ZKFile& file) {
    const void* data = nullptr;
    unsigned long long size = 0;
    if (file.GetMemoryStreamDataPtr(&data, &size) != 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}
