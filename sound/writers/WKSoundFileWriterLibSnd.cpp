/*
 * Encodes float or double frames as AIFF, WAV or FLAC with libsndfile, whose file access comes
 * back through callbacks into fFile. Open maps the description to a libsndfile format before it
 * begins the file, then creates the handle, and a non-null handle is what counts as open. Both
 * write overloads share one template, which counts frames only once all of them are accepted.
 * Close releases the handle before FinishClose, since libsndfile may still write through fFile
 * while it closes.
 */
#include "sound/writers/WKSoundFileWriterLibSnd.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "sound/descriptions/WKAudioPCMInfo.h"

namespace {

// libsndfile's I/O through the writer's replacement file.
ZKFile& FileOf(void* data) {
    // The pointer must be the ZKFile* given to sf_open_virtual, as void* keeps no type to check.
    return *static_cast<ZKFile*>(data);
}

sf_count_t FileGetLength(void* data) {
    unsigned long long size = 0;
    return FileOf(data).GetFileInfo(&size, nullptr, nullptr) == 0 ? static_cast<sf_count_t>(size)
                                                                  : -1;
}

sf_count_t FileTell(void* data) {
    unsigned long long position = 0;
    return FileOf(data).GetPos(&position) == 0 ? static_cast<sf_count_t>(position) : -1;
}

sf_count_t FileSeek(sf_count_t offset, int whence, void* data) {
    const ZKFileWhence from = whence == SEEK_CUR   ? kZKFileSeekCurrent
                              : whence == SEEK_END ? kZKFileSeekEnd
                                                   : kZKFileSeekStart;
    // libsndfile expects the new absolute position back, whatever the whence, hence the tell after
    // the seek.
    if (FileOf(data).Seek(offset, from) != 0) return -1;
    return FileTell(data);
}

// Cuts the request at the end of the file: at position 90 of 100 bytes, a request for 64 reads 10.
// A failed read counts as 0 bytes.
sf_count_t FileRead(void* buffer, sf_count_t count, void* data) {
    const sf_count_t position = FileTell(data);
    const sf_count_t length = FileGetLength(data);
    if (count <= 0 || position < 0 || length < position) return 0;
    const sf_count_t n = std::min(count, length - position);
    return FileOf(data).Read(buffer, static_cast<unsigned long long>(n)) == 0 ? n : 0;
}

// A failed write reports 0 bytes, a count libsndfile can tell from the one it asked for.
sf_count_t FileWrite(const void* buffer, sf_count_t count, void* data) {
    if (count <= 0) return 0;
    return FileOf(data).Write(buffer, static_cast<unsigned long long>(count)) == 0 ? count : 0;
}

// The order is that of SF_VIRTUAL_IO's members. One table serves all writers, because the file
// arrives as each callback's data argument.
SF_VIRTUAL_IO kFileIO{&FileGetLength, &FileSeek, &FileRead, &FileWrite, &FileTell};

// Returns 0 for no match, a value none of these subtypes has. 24 bits with neither flag gives
// PCM_24, while 16 bits with the float or unsigned flag gives 0.
int SubtypeOf(WKAudioPCMInfo encoding) {
    const uint32_t bits = encoding & kWKAudioPCMBitCountMask;
    const bool isFloat = (encoding & kWKAudioPCMFloat) != 0;
    const bool isUnsigned = (encoding & kWKAudioPCMUnsigned) != 0;
    if (isFloat && isUnsigned) return 0;
    if (isFloat) return bits == 32 ? SF_FORMAT_FLOAT : bits == 64 ? SF_FORMAT_DOUBLE : 0;
    if (isUnsigned) return bits == 8 ? SF_FORMAT_PCM_U8 : 0;
    switch (bits) {
        case 8:
            return SF_FORMAT_PCM_S8;
        case 16:
            return SF_FORMAT_PCM_16;
        case 24:
            return SF_FORMAT_PCM_24;
        case 32:
            return SF_FORMAT_PCM_32;
        default:
            return 0;
    }
}

}  // namespace

bool WKSoundFileWriterLibSnd::IsSupportedFileFormat(const WKAudioFileInfo& info, int* format) {
    if (format != nullptr) *format = 0;
    if (info.valid == 0) return false;
    const ZKString code = WKAudioFormatToZKString(info.format);
    int major = 0;
    if (code == "aif" || code == "aiff") {
        major = SF_FORMAT_AIFF;
    } else if (code == "wav") {
        major = SF_FORMAT_WAV;
    } else if (code == "flac") {
        major = SF_FORMAT_FLAC;
    } else {
        return false;
    }
    const int subtype = SubtypeOf(info.pcmInfo);
    if (subtype == 0) return false;
    const bool big = (info.pcmInfo & kWKAudioPCMBigEndian) != 0;
    const bool little = (info.pcmInfo & kWKAudioPCMLittleEndian) != 0;
    if (big && little) return false;
    // With neither flag set, the file format's own default byte order applies.
    const int order = big ? SF_ENDIAN_BIG : little ? SF_ENDIAN_LITTLE : SF_ENDIAN_FILE;
    // The three parts use separate bits: little-endian 16-bit WAV is 0x10000000 | 0x010000 |
    // 0x0002 = 0x10010002.
    if (format != nullptr) *format = major | subtype | order;
    return true;
}

WKSoundFileWriterLibSnd::WKSoundFileWriterLibSnd(const ZKFilePath& path,
                                                 const WKAudioFileInfo& info)
    : WKSoundFileWriter("SndFile", path, info) {}

WKSoundFileWriterLibSnd::~WKSoundFileWriterLibSnd() {
    Close();
}

int WKSoundFileWriterLibSnd::Open() {
    if (IsOpened()) return FailAlreadyOpen();
    int format = 0;
    // Checked before BeginOpen, so a refusal here leaves no file to abandon; the two limits keep
    // the int casts below in range.
    if (!IsSupportedFileFormat(fFileInfo, &format) ||
        fFileInfo.sampleRate > std::numeric_limits<int>::max() ||
        fFileInfo.channelCount > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        return FailOpen();
    }
    if (const int status = BeginOpen(); status != 0) return status;
    SF_INFO info{};
    // Rounds to the nearest whole rate: 44099.6 becomes 44100.
    info.samplerate = static_cast<int>(std::floor(fFileInfo.sampleRate + 0.5));
    info.channels = static_cast<int>(fFileInfo.channelCount);
    info.format = format;
    fHandle = sf_open_virtual(&kFileIO, SFM_WRITE, &info, &fFile);
    if (fHandle == nullptr) {
        // BeginOpen has already succeeded here, so its file must be given up before the failure is
        // returned.
        AbandonFile();
        return FailOpen();
    }
    // Without clipping, libsndfile wraps a sample at full scale to the opposite sign.
    sf_command(fHandle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return 0;
}

int WKSoundFileWriterLibSnd::Close() {
    if (!IsOpened()) return 0;
    const int status = sf_close(fHandle) == 0 ? 0 : FailWrite();
    // Cleared even when sf_close fails, so a second Close, such as the destructor's, does nothing.
    fHandle = nullptr;
    return FinishClose(status);
}

// n counts frames, not samples: 100 stereo frames need 200 values.
template <typename T>
int WKSoundFileWriterLibSnd::WriteFrames(const T* frames, uint64_t n) {
    if (!IsOpened()) return FailNotOpen();
    if (n == 0) return 0;
    const auto count = static_cast<sf_count_t>(n);
    sf_count_t written = 0;
    // Must be resolved at compile time: with a plain if, both calls would be compiled and one
    // would get the wrong pointer type.
    if constexpr (std::is_same_v<T, float>) {
        written = sf_writef_float(fHandle, frames, count);
    } else {
        written = sf_writef_double(fHandle, frames, count);
    }
    // After a short write none of the n frames is counted, even if libsndfile took some.
    if (written != count) return FailWrite();
    CountFrames(n);
    return 0;
}

int WKSoundFileWriterLibSnd::WriteNextFrames(const float* frames, uint64_t n) {
    return WriteFrames(frames, n);
}

int WKSoundFileWriterLibSnd::WriteNextFrames(const double* frames, uint64_t n) {
    return WriteFrames(frames, n);
}
