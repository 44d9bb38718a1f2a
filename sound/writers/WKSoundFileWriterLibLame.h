#pragma once

#include <cstdint>
#include <vector>

#include "sound/writers/WKSoundFileWriter.h"

struct lame_global_struct;

// The writer "Lame": MP3 through LAME, mono or stereo, at a constant bit rate. The encoder's
// bytes go straight into the writer's replacement file. Its first frame is an information frame
// (LAME's "Info" tag, no ID3 tag before it) that Close fills in once the encoding ends: the number
// of frames, and the encoder's delay at the start and padding at the end, which decoders that
// read it (FFmpeg, and so the browsers that play a movie's sound) drop, so that the decoded sound
// starts with the first frame written and holds as many frames as were written.
// The frames come at the description's rate; MPEG audio holds only 8 to 48 kHz, so the file is
// written at FileRateOf that rate, LAME resampling the frames when the two differ.
class WKSoundFileWriterLibLame : public WKSoundFileWriter {
public:
    // Options of SetMoreOption.
    static constexpr uint32_t kOptionQuality = 1;      // 0 … 10, chooses the bit rate
    static constexpr uint32_t kOptionJointStereo = 2;  // value > 0: joint stereo

    // Format code "mp3".
    static bool IsSupportedFileFormat(const WKAudioFileInfo& info);
    // The bit rate (kbit/s) that a quality chooses when the description has none; 0 for LAME's
    // own default.
    static int DefaultBitRate(int quality);
    // The rate an MP3 file holds for frames at that rate: the rate itself when MPEG audio holds
    // it, else the nearest one it holds; above 48 kHz, 44.1 kHz for the multiples of 11025 Hz
    // (88.2, 176.4 kHz), whose halves and quarters are exact, and 48 kHz for the others.
    static int FileRateOf(double rate);

    WKSoundFileWriterLibLame(const ZKFilePath& path, const WKAudioFileInfo& info);
    ~WKSoundFileWriterLibLame() override;

    // Refused while open and for unknown options. Quality is clamped to 0 … 10.
    bool SetMoreOption(uint32_t option, int32_t value) override;
    int32_t GetMoreOption(uint32_t option) const override;

    bool IsOpened() const override { return fEncoder != nullptr; }
    // The bit rate is raised to the lowest whose frames hold the information frame when the
    // description's or the quality's is lower (below 64 kbit/s in stereo at 44.1 and 48 kHz).
    int Open() override;
    // Flushes the encoder and writes the information frame over the first frame's place: −582
    // when either cannot be written.
    int Close() override;
    int WriteNextFrames(const float* frames, uint64_t n) override;
    int WriteNextFrames(const double* frames, uint64_t n) override;
    using WKSoundFileWriter::WriteNextFrames;

private:
    template <typename T>
    int WriteFrames(const T* frames, uint64_t n);
    // A new encoder set up for the description at that bit rate (0: LAME's default), or null
    // with *status set to LAME's error.
    lame_global_struct* NewEncoder(int bitRate, int* status) const;
    // Writes the encoder's information frame over the first bytes of the file (0, or −582).
    int WriteInfoFrame();
    // Releases the encoder (the file is left to the caller).
    void ReleaseEncoder();

    lame_global_struct* fEncoder = nullptr;
    int32_t fQuality = 0;
    bool fJointStereo = false;
    // The encoder's output, reused between writes.
    std::vector<unsigned char> fOutput;
};
