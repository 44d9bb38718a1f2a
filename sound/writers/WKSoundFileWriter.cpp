/*
 * Chooses the concrete writer for a description and holds the steps that the writers share:
 * checking buffers and ranges, reporting errors, and creating, replacing or dropping the file.
 * Buffer writes are reduced here to the virtual WriteNextFrames on plain interleaved frames. A
 * derived Open begins with BeginOpen and calls AbandonFile if a later step fails, while Close ends
 * with FinishClose. All of them work on the one fFile, so the target changes only through its
 * final Close.
 */
#include "sound/writers/WKSoundFileWriter.h"

#include "kernel/system/ZKLog.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleInterleaved.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "sound/writers/WKSoundFileWriterLibLame.h"
#include "sound/writers/WKSoundFileWriterLibSnd.h"

namespace {

bool IsValid(const WKAudioFileInfo& info) {
    return info.valid != 0 && !info.format.IsNull();
}

}  // namespace

// The libsndfile writer is asked first, so it would win if both writers accepted a description.
// The result is not opened yet; the caller still has to call Open.
std::unique_ptr<WKSoundFileWriter> WKSoundFileWriter::New(const ZKFilePath& path,
                                                          const WKAudioFileInfo& info) {
    if (path.IsEmpty() || !IsValid(info)) return nullptr;
    if (WKSoundFileWriterLibSnd::IsSupportedFileFormat(info)) {
        return std::make_unique<WKSoundFileWriterLibSnd>(path, info);
    }
    if (WKSoundFileWriterLibLame::IsSupportedFileFormat(info)) {
        return std::make_unique<WKSoundFileWriterLibLame>(path, info);
    }
    return nullptr;
}

std::unique_ptr<WKSoundFileWriter> WKSoundFileWriter::New(const ZKFilePath& path,
                                                          const WKAudioFormat& format,
                                                          uint32_t channels, double rate,
                                                          WKAudioPCMInfo encoding, double bitRate) {
    // A description that SetupForWrite refuses ends here, before any writer is made.
    WKAudioFileInfo info;
    if (!info.SetupForWrite(format, channels, rate, encoding == 0 ? 16 : encoding, bitRate)) {
        return nullptr;
    }
    return New(path, info);
}

bool WKSoundFileWriter::IsSupportedFileFormat(const WKAudioFileInfo& info) {
    return IsValid(info) && (WKSoundFileWriterLibLame::IsSupportedFileFormat(info) ||
                             WKSoundFileWriterLibSnd::IsSupportedFileFormat(info));
}

// fFile is built from the parameter, not from fPath, because fPath is declared later and is not
// constructed yet at that point.
WKSoundFileWriter::WKSoundFileWriter(const char* writerName, const ZKFilePath& path,
                                     const WKAudioFileInfo& info)
    : fFileInfo(info), fFile(path, 0), fWriterName(writerName), fPath(path) {}

// The derived part is already gone when this runs and Close is pure virtual here, so the closing
// has to happen in the derived destructor.
WKSoundFileWriter::~WKSoundFileWriter() = default;

bool WKSoundFileWriter::SetMoreOption(uint32_t, int32_t) {
    return false;
}

int32_t WKSoundFileWriter::GetMoreOption(uint32_t) const {
    return 0;
}

// Works on a copy of the range, which the check resolves against the buffer before its fields are
// used. The open state is not tested here: a bad range gives −582 even on a closed writer, and an
// empty one gives 0.
template <typename T>
int WKSoundFileWriter::WriteNextFrames(const WTSampleInterleaved<T>& src,
                                       const WKSampleRange& range) {
    WKSampleRange resolved = range;
    if (!WKSampleRangeCheck("WriteNextFrames", "Src", &resolved, src) ||
        resolved.channel != WKSampleRange::kAllChannels ||
        src.ChannelCount() != fFileInfo.channelCount) {
        return FailWrite();
    }
    if (resolved.frameCount == 0) return 0;
    return WriteNextFrames(src.FramePtrConst(resolved.startFrame), resolved.frameCount);
}

// Planar samples are first interleaved into a temporary buffer that holds just the resolved
// frames, so memory use grows with the range; a long export is better written in blocks.
template <typename T>
int WKSoundFileWriter::WriteNextFrames(const WTSampleBuffer<T>& src, const WKSampleRange& range) {
    WKSampleRange resolved = range;
    WTSampleInterleaved<T> frames;
    if (!WKSampleRangeCheck("WriteNextFrames", "Src", &resolved, src) ||
        resolved.channel != WKSampleRange::kAllChannels ||
        src.ChannelCount() != fFileInfo.channelCount) {
        return FailWrite();
    }
    if (resolved.frameCount == 0) return 0;
    if (!frames.Allocate(src.ChannelCount(), resolved.frameCount, src.SampleRate(), false) ||
        !frames.CopyCastInterleave(src, kWKSampleRangeAll, resolved)) {
        return FailWrite();
    }
    // The copy begins at frame 0 of the temporary buffer, whatever resolved.startFrame was in the
    // source.
    return WriteNextFrames(frames.FramePtrConst(0), resolved.frameCount);
}

// The member templates are defined in this source file, so another sample type needs its own
// instantiation here.
template int WKSoundFileWriter::WriteNextFrames(const WTSampleInterleaved<float>&,
                                                const WKSampleRange&);
template int WKSoundFileWriter::WriteNextFrames(const WTSampleInterleaved<double>&,
                                                const WKSampleRange&);
template int WKSoundFileWriter::WriteNextFrames(const WTSampleBuffer<float>&, const WKSampleRange&);
template int WKSoundFileWriter::WriteNextFrames(const WTSampleBuffer<double>&,
                                                const WKSampleRange&);

int WKSoundFileWriter::FailAlreadyOpen() const {
    return ZKLogError(kWKErrSoundFileAlreadyOpen, "The sound-file \"%s\" is already opened",
                      fPath.c_str());
}

int WKSoundFileWriter::FailOpen() const {
    return ZKLogError(kWKErrSoundFileOpen, "Can't open (for write) sound-file \"%s\"",
                      fPath.c_str());
}

// The encoder's own status appears only in the log; the caller gets the same code as from
// FailOpen.
int WKSoundFileWriter::FailOpenEncoder(int encoderStatus) const {
    return ZKLogError(kWKErrSoundFileOpen,
                      "Can't open (for write) sound-file \"%s\" (lame-encoder returns error %d)",
                      fPath.c_str(), encoderStatus);
}

int WKSoundFileWriter::FailWrite() const {
    return ZKLogError(kWKErrSoundFileWrite, "Can't write to sound-file \"%s\"", fPath.c_str());
}

int WKSoundFileWriter::FailWriteEncoder(int encoderStatus) const {
    return ZKLogError(kWKErrSoundFileWrite,
                      "Can't write to sound-file \"%s\" (lame-encoder returns error %d)",
                      fPath.c_str(), encoderStatus);
}

int WKSoundFileWriter::FailNotOpen() const {
    return ZKLogError(kWKErrSoundFileNotOpen, "The sound-file \"%s\" is not opened", fPath.c_str());
}

// The open test comes first, so that a second Open cannot disturb the replacement already being
// written. An empty path fails before any file is created.
int WKSoundFileWriter::BeginOpen() {
    if (IsOpened()) return FailAlreadyOpen();
    if (fPath.IsEmpty() || fFile.CreateForReplace() != 0) return FailOpen();
    return 0;
}

// The derived writer passes the first failure it saw, after writing out all it still holds. A
// status of −582 removes the replacement and comes back unchanged, without a second log entry;
// with 0, a failing Close of the file is logged and becomes −582.
int WKSoundFileWriter::FinishClose(int status) {
    if (status != 0) {
        fFile.Remove();
        return status;
    }
    return fFile.Close() == 0 ? 0 : FailWrite();
}

void WKSoundFileWriter::AbandonFile() {
    fFile.Remove();
}
