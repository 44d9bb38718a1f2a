#pragma once

// What the sound-file targets share: the input written to a temporary file, opened by a reader,
// and read to the end in odd blocks.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kernel/files/ZKFilePath.h"
#include "sound/readers/WKSoundFileReader.h"

using SoundFileReaderMaker = std::unique_ptr<WKSoundFileReader> (*)(const ZKFilePath& path);

// The input's bytes in a file of the temporary folder, named for this process and ending in the
// suffix; removed with the object.
class FuzzInputFile {
public:
    FuzzInputFile(const uint8_t* data, size_t size, const std::string& suffix = "")
        : fPath((std::filesystem::temp_directory_path() /
                 ("zono-fuzz-sound-" + std::to_string(getpid()) + suffix))
                    .string()) {
        std::ofstream out(fPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ~FuzzInputFile() { std::filesystem::remove(fPath); }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

// An open reader must deliver no more than the frames it describes, zero every frame after those
// read, and come to an end.
inline void CheckReadsToTheEnd(WKSoundFileReader& reader) {
    const uint32_t channels = reader.GetFileInfo().channelCount;
    const uint64_t described = reader.GetFileInfo().frameCount;
    Check(channels > 0);
    // Beyond this the reader would have to deliver more than any small input holds.
    if (described * channels > (uint64_t{1} << 26)) return;
    constexpr uint64_t kBlock = 997;
    std::vector<float> block(kBlock * channels);
    uint64_t total = 0;
    for (uint64_t round = 0;; ++round) {
        Check(round <= described / kBlock + 2);
        std::fill(block.begin(), block.end(), 7.0f);
        uint64_t count = kBlock;
        const int status = reader.ReadNextFrames(block.data(), &count);
        Check(count <= kBlock);
        for (size_t i = count * channels; i < block.size(); ++i) Check(block[i] == 0.0f);
        total += count;
        if (count == 0 || status != 0) break;
    }
    Check(total <= described);
}

// The reader that make gives for the bytes, opened and read to the end.
inline void FuzzSoundFileReader(SoundFileReaderMaker make, const uint8_t* data, size_t size) {
    const FuzzInputFile file(data, size);
    std::unique_ptr<WKSoundFileReader> reader = make(ZKFilePath(file.Path()));
    if (reader->Open() == 0) CheckReadsToTheEnd(*reader);
}
