#pragma once

#include <memory>

#include "sound/readers/WKSoundFileReader.h"

struct sf_private_tag;

// The reader "SndFile": every format that libsndfile reads but MPEG audio, which the MP3 reader
// counts exactly. Uncompressed PCM in WAV and AIFF is described for mapping, with the byte
// position of its first sample.
class WKSoundFileReaderLibSnd : public WKSoundFileReader {
public:
    // A closed reader (the table's creation function).
    static std::unique_ptr<WKSoundFileReader> New(const ZKFilePath& path);
    // libsndfile's major formats' extensions (MPEG's left out) with "aif", and "ogg" and "oga"
    // each implying the other; lower-case, sorted, unique, built once.
    static const ZKStringArray& GetRecognizedFileExtensions();

    explicit WKSoundFileReaderLibSnd(const ZKFilePath& path);
    ~WKSoundFileReaderLibSnd() override;

    bool IsOpened() const override { return fHandle != nullptr; }
    int Open() override;
    void Close() override;
    int ReadNextFrames(float* dest, uint64_t* count) override;
    using WKSoundFileReader::ReadNextFrames;
    // Seeks are frame-exact in every format libsndfile reads.
    bool IsSkipNextFramesSafe() const override { return true; }
    int SkipNextFrames(uint64_t* count) override;
    using WKSoundFileReader::SkipNextFrames;

private:
    // The byte position of the first sample, found through a second, independent opening; −1
    // when it cannot be found (the file is then decoded rather than mapped).
    long long FindDataPosition(const char* systemPath) const;

    sf_private_tag* fHandle = nullptr;
    // The descriptor libsndfile reads; ours to close.
    int fDescriptor = -1;
};
