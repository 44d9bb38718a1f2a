#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "sound/readers/WKSoundFileReader.h"

class WKSoundFileReaderLibMadLow;

// The reader "Mad": MPEG audio files ("mp3") through libmad. It skips leading metadata (ID3 tags,
// an encoder's information frame), describes the file with the exact frame count found by walking
// every frame header once (kept in a process-wide cache by path, size and modification time), and
// pads with silence up to that count when decoding delivers fewer frames. Skipping decodes, so
// that it lands exactly where reading would; it costs as much as reading.
class WKSoundFileReaderLibMad : public WKSoundFileReader {
public:
    static std::unique_ptr<WKSoundFileReader> New(const ZKFilePath& path);
    // "mp3".
    static const ZKStringArray& GetRecognizedFileExtensions();

    explicit WKSoundFileReaderLibMad(const ZKFilePath& path);
    ~WKSoundFileReaderLibMad() override;

    bool IsOpened() const override { return fStream != nullptr; }
    // The exact count comes from the cache when the file's size and time match the entry;
    // otherwise it is counted (−587 when that fails) and stored. Safe to call from several
    // threads on different readers.
    int Open() override;
    void Close() override;
    int ReadNextFrames(float* dest, uint64_t* count) override;
    using WKSoundFileReader::ReadNextFrames;
    bool IsSkipNextFramesSafe() const override { return false; }
    int SkipNextFrames(uint64_t* count) override;
    using WKSoundFileReader::SkipNextFrames;

private:
    // Decodes up to n frames, never beyond the exact count, into dest; silence stands for frames
    // that decoding no longer delivers. −1 when the decoder fails.
    int DeliverFrames(float* dest, uint64_t n, uint64_t* delivered);
    // The exact frame count of the open file through the cache; −1 when it cannot be counted.
    int ExactFrameCount(uint64_t size, uint64_t modified, uint64_t* count);

    FILE* fStream = nullptr;
    std::unique_ptr<WKSoundFileReaderLibMadLow> fDecoder;
    // Frames delivered since Open, padding included; never more than the exact count.
    uint64_t fDelivered = 0;
};
