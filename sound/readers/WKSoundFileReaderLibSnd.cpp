/*
 * Reads sound files through libsndfile as interleaved floats and lists the file extensions it
 * takes on. Open hands a descriptor to libsndfile and turns the reported properties into
 * fFileInfo: a description for memory mapping when a WAV or AIFF file has a known bit depth and
 * sample offset, one for plain reading otherwise. The offset comes from a second, short-lived
 * opening through the stream callbacks. Reading and skipping then move the one position held by
 * fHandle, until Close gives up handle and descriptor.
 */
#include "sound/readers/WKSoundFileReaderLibSnd.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "sound/descriptions/WKAudioPCMInfo.h"
#include "sound/descriptions/WKSoundStatus.h"

namespace {

struct FormatCode {
    int major;
    const char* code;
};

// Several formats share a code ("wav" for WAV, WAVEX and NIST), so a code does not lead back to
// one format. A format not listed gives kWKNullAudioFormat.
constexpr FormatCode kFormatCodes[] = {
    {SF_FORMAT_WAV, "wav"},   {SF_FORMAT_AIFF, "aiff"}, {SF_FORMAT_AU, "au"},
    {SF_FORMAT_RAW, "raw"},   {SF_FORMAT_PAF, "paf"},   {SF_FORMAT_SVX, "iff"},
    {SF_FORMAT_NIST, "wav"},  {SF_FORMAT_VOC, "voc"},   {SF_FORMAT_IRCAM, "sf"},
    {SF_FORMAT_W64, "w64"},   {SF_FORMAT_MAT4, "mat"},  {SF_FORMAT_MAT5, "mat"},
    {SF_FORMAT_RF64, "rf64"}, {SF_FORMAT_PVF, "pvf"},   {SF_FORMAT_XI, "xi"},
    {SF_FORMAT_HTK, "htk"},   {SF_FORMAT_SDS, "sds"},   {SF_FORMAT_AVR, "avr"},
    {SF_FORMAT_WAVEX, "wav"}, {SF_FORMAT_SD2, "sd2"},   {SF_FORMAT_FLAC, "flac"},
    {SF_FORMAT_CAF, "caf"},   {SF_FORMAT_WVE, "wve"},   {SF_FORMAT_OGG, "ogg"},
    {SF_FORMAT_MPC2K, "mpc"},
};

WKAudioFormat FormatCodeOf(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    for (const FormatCode& entry : kFormatCodes) {
        if (entry.major == major) return WKAudioFormatFromZKString(entry.code);
    }
    return kWKNullAudioFormat;
}

// The bit depth of the PCM-like subtypes, 0 for every other.
uint32_t BitDepthOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_PCM_16:
            return 16;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 32;
        case SF_FORMAT_DOUBLE:
            return 64;
        // Compressed subtypes end here; the 0 keeps them from being described for memory mapping
        // in Open.
        default:
            return 0;
    }
}

WKAudioPCMInfo PCMEncodingOf(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    // The depth is the numeric part and the flags are set on top: 8-bit unsigned WAV gives 8 with
    // kWKAudioPCMUnsigned and kWKAudioPCMLittleEndian.
    WKAudioPCMInfo encoding = BitDepthOf(format);
    if (subtype == SF_FORMAT_PCM_U8) encoding |= kWKAudioPCMUnsigned;
    if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) encoding |= kWKAudioPCMFloat;
    switch (format & SF_FORMAT_ENDMASK) {
        case SF_ENDIAN_BIG:
            encoding |= kWKAudioPCMBigEndian;
            break;
        case SF_ENDIAN_LITTLE:
        case SF_ENDIAN_CPU:
            encoding |= kWKAudioPCMLittleEndian;
            break;
        default:
            // Without an explicit byte order the container decides: AIFF counts as big-endian, the
            // others as little-endian.
            encoding |= major == SF_FORMAT_AIFF ? kWKAudioPCMBigEndian : kWKAudioPCMLittleEndian;
            break;
    }
    return encoding;
}

// Read-only virtual I/O over a standard stream, for finding where the samples start.
sf_count_t StreamGetFileLen(void* data) {
    // Asking for the length must not disturb libsndfile's reading, so the position is put back
    // afterwards.
    FILE* stream = static_cast<FILE*>(data);
    const off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(stream);
    if (fseeko(stream, here, SEEK_SET) != 0) return -1;
    return end;
}

sf_count_t StreamSeek(sf_count_t offset, int whence, void* data) {
    FILE* stream = static_cast<FILE*>(data);
    if (fseeko(stream, offset, whence) != 0) return -1;
    return ftello(stream);
}

sf_count_t StreamRead(void* buffer, sf_count_t count, void* data) {
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(
        fread(buffer, 1, static_cast<size_t>(count), static_cast<FILE*>(data)));
}

sf_count_t StreamWrite(const void*, sf_count_t, void*) {
    return -1;
}

sf_count_t StreamTell(void* data) {
    return ftello(static_cast<FILE*>(data));
}

}  // namespace

std::unique_ptr<WKSoundFileReader> WKSoundFileReaderLibSnd::New(const ZKFilePath& path) {
    return std::make_unique<WKSoundFileReaderLibSnd>(path);
}

const ZKStringArray& WKSoundFileReaderLibSnd::GetRecognizedFileExtensions() {
    // Built on the first call and shared by later ones; C++ runs the initialiser once even with
    // several threads.
    static const ZKStringArray extensions = [] {
        ZKStringArray list;
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO info{};
            info.format = i;
            if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) != 0) continue;
            // libsndfile reads MPEG audio too, but the MP3 reader gives the exact frame count
            // that comparing sounds relies on.
            if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) continue;
            if (info.extension != nullptr && info.extension[0] != 0) {
                list.push_back(info.extension);
            }
        }
        list.push_back("aif");
        list.ToLowerCase();
        // Both are looked up before either is added, so that a list with one of the two gets the
        // other.
        const bool hasOgg = list.Find("ogg");
        const bool hasOga = list.Find("oga");
        if (hasOgg && !hasOga) list.push_back("oga");
        if (hasOga && !hasOgg) list.push_back("ogg");
        // Only neighbours are compared for duplicates, so the list is sorted first, and lowercased
        // before that so that spellings differing in case merge.
        std::sort(list.begin(), list.end());
        list.RemoveConsecutiveDuplicates();
        return list;
    }();
    return extensions;
}

WKSoundFileReaderLibSnd::WKSoundFileReaderLibSnd(const ZKFilePath& path)
    : WKSoundFileReader("SndFile", path) {}

WKSoundFileReaderLibSnd::~WKSoundFileReaderLibSnd() {
    Close();
}

int WKSoundFileReaderLibSnd::Open() {
    char systemPath[kZKSystemPathBufferSize];
    if (const int status = BeginOpen(systemPath); status != 0) return status;

    fDescriptor = ZKFileLinux::Open(systemPath, ZKFileLinux::kOpenReadRegular);
    SF_INFO info{};
    // The final 0 leaves the descriptor with this reader: sf_close does not close it, Close does.
    if (fDescriptor >= 0) fHandle = sf_open_fd(fDescriptor, SFM_READ, &info, 0);
    if (fHandle == nullptr) {
        Close();
        return FailOpen();
    }

    fRawInfo.Clear();
    fRawInfo.Appendf("format:             0x%08X\n", static_cast<unsigned int>(info.format));
    fRawInfo.Appendf("samplerate:         %d\n", info.samplerate);
    fRawInfo.Appendf("channels:           %d\n", info.channels);
    fRawInfo.Appendf("frames:             %lld\n", static_cast<long long>(info.frames));
    fRawInfo.Appendf("sections:           %d\n", info.sections);
    fRawInfo.Appendf("seekable:           %d\n", info.seekable);
    // libsndfile gives the largest count for a length it does not know (a damaged Ogg file).
    if (info.channels <= 0 || info.frames < 0 || info.frames == SF_COUNT_MAX ||
        info.samplerate <= 0) {
        Close();
        return FailInfo();
    }

    const double byteRate = static_cast<double>(sf_current_byterate(fHandle));
    // Bytes per second to kilobits per second: 176400 × 0.008 = 1411.2 for 16-bit stereo at 44100
    // Hz. An unknown rate, which libsndfile reports as negative, becomes 0.
    const double bitRate = byteRate > 0 ? byteRate * 0.008 : 0.0;
    const double rate = static_cast<double>(info.samplerate);
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const auto channels = static_cast<uint32_t>(info.channels);
    const auto frames = static_cast<uint64_t>(info.frames);
    const WKAudioFormat format = FormatCodeOf(info.format);
    bool described = false;
    if ((major == SF_FORMAT_WAV || major == SF_FORMAT_AIFF) && BitDepthOf(info.format) != 0) {
        // Memory mapping needs the offset of the first sample. A position that is unknown or above
        // 2147483647 fails the test below, and the file is described for reading instead.
        const long long position = FindDataPosition(systemPath);
        described =
            position >= 0 && position <= std::numeric_limits<int32_t>::max() &&
            fFileInfo.SetupForMemMap(format, channels, frames, rate, PCMEncodingOf(info.format),
                                     static_cast<int32_t>(position), bitRate);
    }
    if (!described) {
        described = fFileInfo.SetupForRead(format, channels, frames, rate, BitDepthOf(info.format),
                                           bitRate);
    }
    if (!described) {
        Close();
        return FailInfo();
    }
    ResetPosition();
    return 0;
}

// Opens the file a second time through a stream of its own, so that the reader's handle keeps its
// position. Seeking to frame 0 leaves the stream at the first sample byte, where ftello reads the
// offset: 44 for a WAV file with the plain 44-byte header.
long long WKSoundFileReaderLibSnd::FindDataPosition(const char* systemPath) const {
    const int descriptor = ZKFileLinux::Open(systemPath, ZKFileLinux::kOpenReadRegular);
    if (descriptor < 0) return -1;
    FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr) {
        // From a successful fdopen on, the stream owns the descriptor and fclose closes it; only
        // here must it be closed by hand.
        ZKFileLinux::Close(descriptor);
        return -1;
    }
    SF_VIRTUAL_IO io{&StreamGetFileLen, &StreamSeek, &StreamRead, &StreamWrite, &StreamTell};
    SF_INFO info{};
    long long position = -1;
    if (SNDFILE* probe = sf_open_virtual(&io, SFM_READ, &info, stream)) {
        if (sf_seek(probe, 0, SEEK_SET) == 0) position = ftello(stream);
        // The probe works on the stream through the callbacks, so it is closed before the stream.
        sf_close(probe);
    }
    fclose(stream);
    return position;
}

void WKSoundFileReaderLibSnd::Close() {
    // The handle goes first because it works on the descriptor. Resetting both members lets Close
    // run again, as when the destructor follows a failed Open.
    if (fHandle != nullptr) sf_close(fHandle);
    fHandle = nullptr;
    if (fDescriptor >= 0) ZKFileLinux::Close(fDescriptor);
    fDescriptor = -1;
    ResetPosition();
}

int WKSoundFileReaderLibSnd::ReadNextFrames(float* dest, uint64_t* count) {
    bool proceed = false;
    if (const int status = BeginRead(dest, count, &proceed); status != 0 || !proceed) {
        // An error from BeginRead is returned as it is; a read with nothing to do still ends in
        // FinishRead, with 0 frames.
        return status != 0 ? status : FinishRead(dest, *count, 0, 0, count);
    }
    const uint64_t asked = *count;
    const sf_count_t got = sf_readf_float(fHandle, dest, static_cast<sf_count_t>(asked));
    const int status = got < 0 ? FailRead() : 0;
    return FinishRead(dest, asked, got < 0 ? 0 : static_cast<uint64_t>(got), status, count);
}

int WKSoundFileReaderLibSnd::SkipNextFrames(uint64_t* count) {
    if (!IsOpened()) {
        *count = 0;
        return FailNotOpen();
    }
    if (*count == 0 || IsEndOfFile()) return FinishSkip(0, 0, count);
    SNDFILE* handle = fHandle;
    // A move by 0 reports the position without changing it.
    const sf_count_t current = sf_seek(handle, 0, SEEK_CUR);
    // libsndfile refuses a seek past the end: stop at the last frame instead.
    const sf_count_t total = static_cast<sf_count_t>(fFileInfo.frameCount);
    // At frame 900 of 1000 with 300 asked, wanted is 100 and 100 is reported. −1 marks a failed
    // position query and leads to the failure exit below without another seek.
    const sf_count_t wanted =
        current < 0 ? -1 : std::min<sf_count_t>(static_cast<sf_count_t>(*count), total - current);
    const sf_count_t next = wanted < 0 ? -1 : sf_seek(handle, wanted, SEEK_CUR);
    if (current < 0 || next < current) return FinishSkip(0, FailSkip(), count);
    return FinishSkip(static_cast<uint64_t>(next - current), 0, count);
}
