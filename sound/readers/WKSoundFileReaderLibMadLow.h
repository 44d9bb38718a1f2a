#pragma once

#include <mad.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// The decoding state of the MP3 reader over libmad: it skips the metadata before the first audio
// frame, then counts or decodes frames from a standard stream that it does not own. At the
// end of the input it appends the guard bytes that libmad needs to decode the last frame, and
// decodes on until libmad asks for more.
class WKSoundFileReaderLibMadLow {
public:
    enum Mode {
        kCount,   // walks every frame header to the end
        kDecode,  // decodes n frames
    };
    // Bytes handed to libmad at a time, and the staging room for decoded samples.
    static constexpr size_t kInputBytes = 40960;
    static constexpr size_t kStagingSamples = 4096;
    // The room in which leading metadata is measured, and the bytes read to find the first header.
    static constexpr size_t kMetadataProbeBytes = 262144;
    static constexpr size_t kHeaderProbeBytes = 8192;
    // Added to the estimated frame count that DecodeStart reports.
    static constexpr uint64_t kEstimateMargin = 4194304;

    WKSoundFileReaderLibMadLow();
    ~WKSoundFileReaderLibMadLow();
    WKSoundFileReaderLibMadLow(const WKSoundFileReaderLibMadLow&) = delete;
    WKSoundFileReaderLibMadLow& operator=(const WKSoundFileReaderLibMadLow&) = delete;

    // Starts decoding the stream after its metadata: 0, or −1 when a decoding is under way, the
    // size or metadata cannot be read, the file is smaller than its metadata, or no first header
    // with a bit rate is found. The outputs (may be null) receive the first header and the
    // estimated frame count plus kEstimateMargin.
    int DecodeStart(FILE* stream, mad_header* header, uint64_t* estimate);
    // Counts (see Mode) or decodes up to n frames into dest, which has room for n frames of
    // Channels() samples. Frames staged by an earlier call come first; the surplus of a frame
    // stays staged for the next. *frames receives the frames delivered (0 when counting), *end
    // whether the input is exhausted with nothing staged. −1 without a decoding or on an
    // unrecoverable libmad error (logged).
    int DecodeNextFrames(Mode mode, float* dest, uint64_t n, uint64_t* frames, bool* end);
    // Frees the buffers and libmad's states; the stream stays open.
    void DecodeFinish();

    // The stream's size in bytes; the stream is left at its start. −1 on failure.
    static int LowComputeFileSize(FILE* stream, int64_t* size);
    // The bytes of metadata before the first audio frame, measured on the first
    // kMetadataProbeBytes. −1 when they cannot be read.
    static int LowComputeMetadataSize(FILE* stream, int64_t* size);
    // The first frame header at or after the offset, within kHeaderProbeBytes. −1 when none.
    static int LowDecodeHeader(FILE* stream, int64_t offset, mad_header* header);

    bool IsStarted() const { return fStream != nullptr; }
    uint32_t Channels() const { return fChannels; }
    int64_t DataPosition() const { return fDataPosition; }
    double TotalDuration() const { return fTotalDuration; }
    uint64_t FramesProduced() const { return fFramesProduced; }

private:
    // Hands libmad the next input; false when the input, guard included, is used up.
    bool Refill();
    // Converts the frame just synthesised into the staging buffer in the described channels.
    void StageSynthesisedFrame();
    // Moves up to n staged frames to dest; returns how many.
    uint64_t TakeStaged(float* dest, uint64_t n);

    FILE* fStream = nullptr;
    int64_t fDataPosition = 0;
    int64_t fDataSize = 0;
    uint32_t fChannels = 0;
    std::vector<unsigned char> fInput;
    std::vector<float> fStaging;
    size_t fStagedSamples = 0;
    uint64_t fBytesRead = 0;
    double fTotalDuration = 0.0;
    uint64_t fFramesProduced = 0;
    uint64_t fEstimatedFrames = 0;
    bool fInputEnded = false;
    bool fDrained = false;
    mad_header fFirstHeader{};
    mad_stream fMadStream{};
    mad_frame fMadFrame{};
    mad_synth fMadSynth{};
};

// The exact frame count of an MP3 stream: every frame header walked once by a decoder of its own,
// total duration × the first header's rate, rounded. −1 (count 0) on failure.
int LowComputeExactFrameCountOfMp3File(FILE* stream, uint64_t* count);

// The bytes before the first audio frame of an MPEG audio file whose first bytes are given: an
// ID3v1 block ("TAG"), an ID3v2 tag (with its footer), then an encoder's information frame
// ("Xing", "Info", "LAME"). Reads only the given bytes.
size_t mad_skip_metadata(const unsigned char* bytes, size_t length);
