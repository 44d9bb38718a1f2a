#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "sound/buffers/WKSampleRange.h"
#include "sound/descriptions/WKAudioFileInfo.h"

template <typename T>
class WTSampleBuffer;
template <typename T>
class WTSampleInterleaved;

// The abstract reader of one sound file: it opens the file, describes it, and delivers its frames
// in order as interleaved 32-bit floats (the file's channels per frame). The factory picks the
// concrete reader ("SndFile", "Mad", "FFmpeg") by the file's extension and by trial.
//
// Codes (WKSoundStatus.h), each logged once with the path: −583 read, −584 skip, −585 open or not
// recognised, −586 incomplete description, −587 decoder set-up, −588 already open, −589 not open.
// Every failing Open leaves the reader closed. A reader is used by one thread at a time.
class WKSoundFileReader {
public:
    // The reader for an existing file, open when keepOpen (else closed, its description kept):
    // the first reader of the table whose extension list holds the lower-cased extension and
    // that opens the file. The system reader stands first when the sound settings prefer it,
    // otherwise last. Null without a message for a missing file; null after one −585 line when no
    // reader opened it (the readers' own failures are muted).
    static std::unique_ptr<WKSoundFileReader> New(const ZKFilePath& path, bool keepOpen);
    // The file's description, reader name and raw text (names may be null): 0, or −585 with the
    // null description and empty texts. Nothing is logged.
    static int ReadSoundInfo(const ZKFilePath& path, WKAudioFileInfo* info, ZKString* readerName,
                             ZKString* rawInfo);
    // Only the stream part.
    static int ReadSoundInfo(const ZKFilePath& path, WKAudioInfo* info);
    // The extension (lower-case) of the format that the file's first bytes begin as, when some
    // reader lists it: "wav", "aiff", "flac", "ogg", "caf", "m4a", or "mp3" (an ID3v2 tag, or two
    // MPEG audio layer III frames in a row); empty otherwise. It tells a sound under another
    // format's extension, which the reader of its own extension does not take.
    static ZKString ExtensionOfContent(const ZKFilePath& path);
    // Every extension that some reader lists (the system reader's whatever the settings say),
    // lower-case, sorted, without duplicates; built at the first call.
    static const ZKStringArray& GetRecognizedFileExtensions();

    virtual ~WKSoundFileReader();
    WKSoundFileReader(const WKSoundFileReader&) = delete;
    WKSoundFileReader& operator=(const WKSoundFileReader&) = delete;

    virtual bool IsOpened() const = 0;
    // −588 when open; −585 when the path is empty or the file cannot be opened; −586 when the
    // description lacks channels, frames or a rate; −587 when the decoder cannot be set up. On
    // success the description and raw text are set, the position is 0 and the end flag clear.
    virtual int Open() = 0;
    // Releases the library's objects; position 0, end flag clear. The description stays.
    virtual void Close() = 0;
    // Reads up to *count frames into dest (room for *count frames) when *count > 0 and the end
    // flag is clear. The frames read are added to the position; none read sets the end flag.
    // Whatever happens, the frames after those read, up to *count, are zeroed. *count becomes the
    // frames read (0 on failure). −589 when closed, −583 when the library fails.
    virtual int ReadNextFrames(float* dest, uint64_t* count) = 0;
    // Whether skipping lands exactly where reading would: true for raw PCM.
    virtual bool IsSkipNextFramesSafe() const;
    // Advances by up to *count frames and sets *count to the frames passed (0 when *count is 0 or
    // at the end). −589 when closed, −584 (count 0) when the library fails.
    virtual int SkipNextFrames(uint64_t* count) = 0;

    // Reads into the range's frames of an interleaved or planar buffer (all frames without a
    // range; a count of WKSampleRange::kToTheEnd runs to the buffer's end). The range must check
    // against the buffer, name all channels, and the buffer must have the file's channel count:
    // otherwise nothing is read, the range's count becomes 0 and −583 is returned (logged). On
    // success the range's count becomes the frames read.
    int ReadNextFrames(WTSampleInterleaved<float>& dest, WKSampleRange* range = nullptr);
    int ReadNextFrames(WTSampleBuffer<float>& dest, WKSampleRange* range = nullptr);
    // The virtual skip with a copy of the count.
    int SkipNextFrames(uint64_t count);

    const ZKString& GetReaderName() const { return fReaderName; }
    const ZKFilePath& GetFilePath() const { return fPath; }
    const WKAudioFileInfo& GetFileInfo() const { return fFileInfo; }
    const ZKString& GetRawInfoString() const { return fRawInfo; }
    uint64_t GetFramePosition() const { return fFramePosition; }
    bool IsEndOfFile() const { return fEndOfFile; }

    // The full information text: reader, path, name, extension, short description, the
    // description's lines and the raw text.
    ZKString GetAllInfoString() const;
    // The same through ZKLog.
    void LogAllInfoString() const;

protected:
    WKSoundFileReader(const char* readerName, const ZKFilePath& path);

    // The shared steps of the concrete readers. Each logs its one message with the path and
    // returns the code.
    int FailAlreadyOpen() const;
    int FailOpen() const;
    int FailInfo() const;
    int FailDecoder(const char* message) const;
    int FailNotOpen() const;
    int FailRead() const;
    int FailSkip() const;
    // The path's file-system form into buf (kZKSystemPathBufferSize bytes); false for an empty or
    // unconvertible path.
    bool SystemPath(char* buf) const;
    // The checks that open and read start with: −588 / −585, or 0 with buf filled.
    int BeginOpen(char* buf) const;
    // −589 when closed; otherwise 0, with *proceed false when nothing is to be read (count 0 or
    // end flag set).
    int BeginRead(float* dest, uint64_t* count, bool* proceed) const;
    // Ends a read of `asked` frames of which `read` arrived with status: zeroes the rest, counts
    // the frames, sets the end flag when none arrived, stores the count (0 on failure).
    int FinishRead(float* dest, uint64_t asked, uint64_t read, int status, uint64_t* count);
    // Ends a skip likewise (no end flag: skipping past the end is not reading it).
    int FinishSkip(uint64_t passed, int status, uint64_t* count);
    // The whole skip of a reader whose seeks are not frame-exact: decode(dest, n, got) delivers
    // up to n frames (got 0 at the end, a non-zero status on failure) into a scratch block, which
    // is dropped.
    int SkipByDecoding(uint64_t* count,
                       const std::function<int(float* dest, uint64_t n, uint64_t* got)>& decode);
    // Back to the state after construction's opening: position 0, end flag clear.
    void ResetPosition();

    WKAudioFileInfo fFileInfo;
    ZKString fRawInfo;

private:
    template <typename Buffer>
    bool CheckBufferRange(const Buffer& dest, WKSampleRange* range, WKSampleRange* resolved) const;

    ZKString fReaderName;
    ZKFilePath fPath;
    uint64_t fFramePosition = 0;
    bool fEndOfFile = false;
};
