#pragma once

#include <cstdint>
#include <memory>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "sound/buffers/WKSampleRange.h"
#include "sound/descriptions/WKAudioFileInfo.h"

template <typename T>
class WTSampleBuffer;
template <typename T>
class WTSampleInterleaved;

// The abstract writer of one sound file: created for a path and a description of what to write,
// opened, fed interleaved float or double frames, and closed. The factory chooses the libsndfile
// writer (AIFF, WAV, FLAC) or the LAME writer (MP3) by the description's format code.
//
// A writer writes a new file beside the target, which Close puts in its place only when every
// byte reached the disk: a failed or abandoned export leaves the old file whole. Codes
// (WKSoundStatus.h), each logged once with the path: −582 write, −585 open, −588 already open,
// −589 not open. A writer is used by one thread at a time.
class WKSoundFileWriter {
public:
    // Null for an empty path, an invalid description, or one that neither writer supports.
    static std::unique_ptr<WKSoundFileWriter> New(const ZKFilePath& path,
                                                  const WKAudioFileInfo& info);
    // The description made for writing from its parts; an encoding of 0 means 16-bit signed in
    // the file's byte order.
    static std::unique_ptr<WKSoundFileWriter> New(const ZKFilePath& path,
                                                  const WKAudioFormat& format, uint32_t channels,
                                                  double rate, WKAudioPCMInfo encoding,
                                                  double bitRate);
    // Whether some writer supports the (valid) description.
    static bool IsSupportedFileFormat(const WKAudioFileInfo& info);

    // Closes (see Close).
    virtual ~WKSoundFileWriter();
    WKSoundFileWriter(const WKSoundFileWriter&) = delete;
    WKSoundFileWriter& operator=(const WKSoundFileWriter&) = delete;

    // Options of the concrete writer; the base has none (false, 0).
    virtual bool SetMoreOption(uint32_t option, int32_t value);
    virtual int32_t GetMoreOption(uint32_t option) const;

    virtual bool IsOpened() const = 0;
    // −588 when open; −585 when the path is empty, the description unsupported, or the new file
    // or the encoder cannot be made. A failed Open leaves nothing open and the target untouched.
    virtual int Open() = 0;
    // Completes the file and puts it in place of the target: 0, or −582 when any byte could not
    // be written (the target then keeps its old content). 0 when not open.
    virtual int Close() = 0;
    // Writes n interleaved frames (the description's channels each): 0 for n = 0; −589 when
    // closed; −582 when not every frame was stored (the file stays open; the caller decides to
    // stop, and Close will then report the failure again). The description's frame count grows
    // by n on success.
    virtual int WriteNextFrames(const float* frames, uint64_t n) = 0;
    virtual int WriteNextFrames(const double* frames, uint64_t n) = 0;

    // Writes the range's frames of an interleaved or planar buffer. The range must check against
    // the buffer and name all channels, and the buffer must have the description's channel count:
    // otherwise nothing is written and −582 is returned (logged).
    template <typename T>
    int WriteNextFrames(const WTSampleInterleaved<T>& src, const WKSampleRange& range);
    template <typename T>
    int WriteNextFrames(const WTSampleBuffer<T>& src, const WKSampleRange& range);

    const ZKString& GetWriterName() const { return fWriterName; }
    const ZKFilePath& GetFilePath() const { return fPath; }
    const WKAudioFileInfo& GetFileInfo() const { return fFileInfo; }

protected:
    WKSoundFileWriter(const char* writerName, const ZKFilePath& path, const WKAudioFileInfo& info);

    // Each logs its one message with the path and returns the code.
    int FailAlreadyOpen() const;
    int FailOpen() const;
    int FailOpenEncoder(int encoderStatus) const;
    int FailWrite() const;
    int FailWriteEncoder(int encoderStatus) const;
    int FailNotOpen() const;
    // The start of every Open: −588 when open, −585 when the replacement file cannot be made.
    int BeginOpen();
    // Puts the replacement in place: 0, or −582 logged when that fails. A status that is not 0
    // (a failure the writer saw and logged first) drops the replacement and is returned. Either
    // failure keeps the target as it was.
    int FinishClose(int status);
    // Drops the replacement after a failed Open.
    void AbandonFile();
    bool IsFileOpen() const { return fFile.CheckIsOpenedForWrite() == 0; }
    void CountFrames(uint64_t n) { fFileInfo.SetFrameCount(fFileInfo.frameCount + n); }

    WKAudioFileInfo fFileInfo;
    // The new file that replaces the target at Close.
    ZKFile fFile;

private:
    ZKString fWriterName;
    ZKFilePath fPath;
};
