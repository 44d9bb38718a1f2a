#pragma once

#include "sound/writers/WKSoundFileWriter.h"

struct sf_private_tag;

// The writer "SndFile": AIFF ("aif", "aiff"), WAV and FLAC through libsndfile, which writes
// through the writer's replacement file. Samples beyond full scale are clipped, never wrapped.
class WKSoundFileWriterLibSnd : public WKSoundFileWriter {
public:
    // Whether the description maps to a libsndfile format; *format (may be null) receives it, 0
    // when unsupported. Combinations that libsndfile itself refuses (FLAC with float samples)
    // pass here and fail at Open.
    static bool IsSupportedFileFormat(const WKAudioFileInfo& info, int* format = nullptr);

    WKSoundFileWriterLibSnd(const ZKFilePath& path, const WKAudioFileInfo& info);
    ~WKSoundFileWriterLibSnd() override;

    bool IsOpened() const override { return fHandle != nullptr; }
    int Open() override;
    int Close() override;
    int WriteNextFrames(const float* frames, uint64_t n) override;
    int WriteNextFrames(const double* frames, uint64_t n) override;
    using WKSoundFileWriter::WriteNextFrames;

private:
    template <typename T>
    int WriteFrames(const T* frames, uint64_t n);

    sf_private_tag* fHandle = nullptr;
};
