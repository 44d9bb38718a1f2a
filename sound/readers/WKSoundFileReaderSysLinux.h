#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "sound/readers/WKSoundFileReader.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

// The system reader "FFmpeg": the compressed formats of the extension list through libavformat,
// libavcodec and libswresample, delivered in the channels and rate of the description. WAV and MP3
// are left to the libsndfile and MP3 readers (mapping, exact counts). The file's frame count comes
// from the stream's duration (estimated from the bit rate for ADTS); reads never go beyond it.
// Nothing is mapped, and skipping decodes, since seeks are not frame-exact.
//
// No file makes the demuxer open another: only the demuxers of the list are accepted and every
// request to open a further input is refused. FFmpeg's log is silenced.
class WKSoundFileReaderSysLinux : public WKSoundFileReader {
public:
    static std::unique_ptr<WKSoundFileReader> New(const ZKFilePath& path);
    // "3g2", "3gp", "aac", "ac3", "aifc", "amr", "m4a", "mp1", "mp2", "mp4", "opus", "wma".
    static const ZKStringArray& GetRecognizedFileExtensions();

    explicit WKSoundFileReaderSysLinux(const ZKFilePath& path);
    ~WKSoundFileReaderSysLinux() override;

    bool IsOpened() const override { return fCodec != nullptr; }
    int Open() override;
    void Close() override;
    int ReadNextFrames(float* dest, uint64_t* count) override;
    using WKSoundFileReader::ReadNextFrames;
    int SkipNextFrames(uint64_t* count) override;
    using WKSoundFileReader::SkipNextFrames;

private:
    // Decodes up to n frames into dest, never beyond the described count; *got the frames
    // delivered (0 at the end). −1 on a failure of the libraries other than damaged data.
    int DecodeFrames(float* dest, uint64_t n, uint64_t* got);
    // Converts the decoded frame into the pending samples, (re)making the converter when the
    // frame's shape changed. False on failure.
    bool ConvertFrame();
    // Feeds the decoder the next packet of the stream, or the end of the input once nothing is
    // left (a damaged packet is dropped).
    void FeedDecoder();

    FILE* fStream = nullptr;
    AVIOContext* fIO = nullptr;
    AVFormatContext* fFormat = nullptr;
    AVCodecContext* fCodec = nullptr;
    SwrContext* fConverter = nullptr;
    AVFrame* fFrame = nullptr;
    AVPacket* fPacket = nullptr;
    int fStreamIndex = -1;
    // The input shape the converter was made for.
    int fConverterFormat = -1;
    int fConverterRate = 0;
    int fConverterChannels = 0;
    bool fInputEnded = false;
    bool fDecoderDrained = false;
    // Converted samples not yet delivered, from fPendingFirst on.
    std::vector<float> fPending;
    size_t fPendingFirst = 0;
    uint64_t fDelivered = 0;
};
