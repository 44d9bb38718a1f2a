#pragma once

// What the fuzz targets share: a check that stops the run where a property fails, and the bytes a
// memory stream holds.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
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

// A folder of the run's own in the temporary folder (TMPDIR), named after the prefix and removed
// with everything in it when the object goes, so that a replay run by the tests leaves nothing
// behind. Made as a static of the target, it lasts the run.
class FuzzFolder {
public:
    explicit FuzzFolder(const char* prefix)
        : fPath((std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX") {
        Check(mkdtemp(fPath.data()) != nullptr);
        fPath += "/";
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    // The folder's path, ending with "/".
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};
