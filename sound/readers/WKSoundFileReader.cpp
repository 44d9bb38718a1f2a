/*
 * Chooses a concrete reader for a sound file and supplies the bookkeeping that concrete readers
 * share. The factory tries the table's entries in order and keeps the first that opens the file;
 * the description queries are built on it, while the content probe looks only at the file's first
 * bytes. A concrete read is framed by BeginRead and FinishRead, which keep the frame position, the
 * end flag and the zeroed tail consistent. The buffer overloads check a range and then go through
 * the virtual read. ResetPosition must follow a successful opening, because a set end flag makes
 * later reads deliver nothing.
 */
#include "sound/readers/WKSoundFileReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleInterleaved.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "sound/readers/WKSoundFileReaderTable.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

// Which entries a trial looks at.
bool EntryIsTried(WKSoundFileReaderTableMode mode, WKSoundFileReaderTableMode wanted) {
    return mode == kWKReaderAlwaysTried || mode == wanted;
}

// The bytes read to tell a format by its beginning: an MP3's first two frames fit in them.
constexpr unsigned long long kContentProbeBytes = 4096;

// A format known by the bytes at an offset of its beginning.
struct ContentSignature {
    // Container formats put their type after other fields: WAVE and AIFF follow a 4-byte tag and a
    // 4-byte size, hence 8, and ftyp follows a 4-byte size, hence 4.
    size_t offset;
    const char* bytes;
    const char* extension;
};
constexpr ContentSignature kContentSignatures[] = {
    {8, "WAVE", "wav"}, {8, "AIFF", "aiff"}, {8, "AIFC", "aiff"}, {0, "fLaC", "flac"},
    {0, "OggS", "ogg"}, {0, "caff", "caf"},  {4, "ftyp", "m4a"},  {0, "ID3", "mp3"},
};

// The length in bytes of the MPEG audio layer III frame whose 4-byte header is at p, 0 when
// those bytes are no such header.
size_t Mp3FrameLength(const unsigned char* p) {
    // A frame header starts with eleven set bits: the whole first byte and the top three bits of
    // the second.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5, 1: reserved
    const int layer = (p[1] >> 1) & 3;    // 1: layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Besides refusing reserved values, this keeps the table lookups below in range: bitrateIndex
    // is then 1 to 14 and rateIndex 0 to 2. Bitrate index 0 means free format, whose length the
    // header does not tell.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr int kKbps[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 or 11025.
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = kKbps[mpeg1 ? 0 : 1][bitrateIndex];
    // The division truncates, and the padding bit adds one byte. MPEG-1 at 128 kbit/s and 44100 Hz
    // gives 144000 * 128 / 44100 = 417, or 418 with padding.
    return static_cast<size_t>((mpeg1 ? 144000 : 72000) * kbps / rate + ((p[2] >> 1) & 1));
}

ZKString ExtensionOfBytes(const unsigned char* bytes, size_t count) {
    for (const ContentSignature& signature : kContentSignatures) {
        const size_t length = std::strlen(signature.bytes);
        // The length test comes first so that a file shorter than the signature's end is not read
        // past its bytes.
        if (count >= signature.offset + length &&
            std::memcmp(bytes + signature.offset, signature.bytes, length) == 0) {
            return signature.extension;
        }
    }
    // Frame headers are easily met in other bytes: a second one where the first ends is asked.
    const size_t first = count >= 4 ? Mp3FrameLength(bytes) : 0;
    // The second header needs its four bytes inside the probe. The longest frame the tables allow
    // is 1441 bytes (320 kbit/s at 32000 Hz, padded), so with a full probe of 4096 bytes this
    // bound never hides a second frame.
    if (first > 0 && count >= first + 4 && Mp3FrameLength(bytes + first) > 0) return "mp3";
    return ZKString();
}

}  // namespace

ZKString WKSoundFileReader::ExtensionOfContent(const ZKFilePath& path) {
    unsigned long long size = 0;
    if (ZKFileUtils::GetFileInfo(path, &size, nullptr, nullptr) != 0 || size == 0) return ZKString();
    ZKFile file(path, 0u);
    if (file.OpenRegularForRead() != 0) return ZKString();
    // A file smaller than the probe is asked only for the bytes it has: 1000 for a file of 1000
    // bytes. The size is at least 1 here, as empty files have already returned.
    std::vector<unsigned char> bytes(static_cast<size_t>(std::min(size, kContentProbeBytes)));
    const bool read = file.Read(bytes.data(), bytes.size()) == 0;
    // Closed before the result of the read is looked at, so that both outcomes release the file.
    file.Close();
    if (!read) return ZKString();
    const ZKString extension = ExtensionOfBytes(bytes.data(), bytes.size());
    // A format that is known by its bytes but listed by no reader is not reported, as nothing here
    // could open it.
    return GetRecognizedFileExtensions().Find(extension) ? extension : ZKString();
}

std::unique_ptr<WKSoundFileReader> WKSoundFileReader::New(const ZKFilePath& path, bool keepOpen) {
    if (!ZKFileUtils::FileExists(path)) return nullptr;
    const WKSoundFileReaderTableMode wanted = WKSoundSettings::sShared.PreferSysReader()
                                                  ? kWKReaderTriedWhenSysPreferred
                                                  : kWKReaderTriedWhenSysNotPreferred;
    ZKString extension = path.Extension();
    extension.ToLowerCase();

    std::unique_ptr<WKSoundFileReader> reader;
    // A candidate that fails to open logs its own error, which is no error for the caller while
    // another may succeed. The loop is left by break, not by return, so that the unmute below is
    // always reached.
    ZKLogErrorMute();
    for (const WKSoundFileReaderTableEntry& entry : WKSoundFileReaderTable()) {
        if (!EntryIsTried(entry.mode, wanted) || !entry.extensions().Find(extension)) continue;
        std::unique_ptr<WKSoundFileReader> candidate = entry.create(path);
        // The table's order decides between readers that list the same extension: the first that
        // opens the file ends the trial.
        if (candidate->Open() == 0) {
            reader = std::move(candidate);
            break;
        }
        candidate->Close();
    }
    ZKLogErrorUnmute();
    if (reader == nullptr) {
        // Logged after the unmute so that this one line can appear. ReadSoundInfo puts its own
        // mute around New to silence it as well.
        ZKLogError(kWKErrSoundFileOpen, "Can't recognize format of sound-file \"%s\"",
                   path.c_str());
        return nullptr;
    }
    if (!keepOpen) reader->Close();
    return reader;
}

int WKSoundFileReader::ReadSoundInfo(const ZKFilePath& path, WKAudioFileInfo* info,
                                     ZKString* readerName, ZKString* rawInfo) {
    ZKLogErrorMute();
    std::unique_ptr<WKSoundFileReader> reader = New(path, true);
    ZKLogErrorUnmute();
    if (reader == nullptr) {
        if (info != nullptr) *info = kWKNullAudioFileInfo;
        if (readerName != nullptr) readerName->Clear();
        if (rawInfo != nullptr) rawInfo->Clear();
        return kWKErrSoundFileOpen;
    }
    // The description and texts are copied out because the reader is destroyed on return.
    if (info != nullptr) *info = reader->fFileInfo;
    if (readerName != nullptr) *readerName = reader->fReaderName;
    if (rawInfo != nullptr) *rawInfo = reader->fRawInfo;
    reader->Close();
    return 0;
}

int WKSoundFileReader::ReadSoundInfo(const ZKFilePath& path, WKAudioInfo* info) {
    WKAudioFileInfo fileInfo;
    const int status = ReadSoundInfo(path, &fileInfo, nullptr, nullptr);
    // The other overload fills fileInfo on failure too, so the caller then receives the null
    // description's values, not leftovers.
    if (info != nullptr) *info = fileInfo;
    return status;
}

const ZKStringArray& WKSoundFileReader::GetRecognizedFileExtensions() {
    // Initialised once, even when several threads make the first call together; the returned
    // reference stays valid until the program ends.
    static const ZKStringArray extensions = [] {
        ZKStringArray all;
        all.reserve(80);
        for (const WKSoundFileReaderTableEntry& entry : WKSoundFileReaderTable()) {
            if (entry.mode == kWKReaderTriedWhenSysNotPreferred) continue;
            all.insert(all.end(), entry.extensions().begin(), entry.extensions().end());
        }
        // The order of these three steps matters: lower-casing makes "WAV" and "wav" equal,
        // sorting makes them neighbours, and only neighbours are merged.
        all.ToLowerCase();
        std::sort(all.begin(), all.end());
        all.RemoveConsecutiveDuplicates();
        return all;
    }();
    return extensions;
}

WKSoundFileReader::WKSoundFileReader(const char* readerName, const ZKFilePath& path)
    : fReaderName(readerName), fPath(path) {
    fFileInfo.Clear(false);
}

WKSoundFileReader::~WKSoundFileReader() = default;

bool WKSoundFileReader::IsSkipNextFramesSafe() const {
    return fFileInfo.pcmInfo != 0;
}

template <typename Buffer>
bool WKSoundFileReader::CheckBufferRange(const Buffer& dest, WKSampleRange* range,
                                         WKSampleRange* resolved) const {
    *resolved = range != nullptr ? *range : kWKSampleRangeAll;
    // The check works on the copy, so the caller's range keeps its values until the read has
    // ended. It also settles an open-ended frame count, which callers then read from resolved.
    return WKSampleRangeCheck("ReadNextFrames", "Des", resolved, dest) &&
           resolved->channel == WKSampleRange::kAllChannels &&
           dest.ChannelCount() == fFileInfo.channelCount;
}

int WKSoundFileReader::ReadNextFrames(WTSampleInterleaved<float>& dest, WKSampleRange* range) {
    WKSampleRange resolved;
    if (!CheckBufferRange(dest, range, &resolved)) {
        if (range != nullptr) range->frameCount = 0;
        return FailRead();
    }
    uint64_t count = resolved.frameCount;
    // An empty range succeeds without reaching the concrete reader, even when the file is closed.
    const int status = count == 0 ? 0 : ReadNextFrames(dest.FramePtr(resolved.startFrame), &count);
    if (range != nullptr) {
        *range = resolved;
        // The caller gets the settled range with the frames really read: 1000 asked with 600 left
        // in the file gives 600, and the other 400 frames of the range are silent.
        range->frameCount = count;
    }
    return status;
}

int WKSoundFileReader::ReadNextFrames(WTSampleBuffer<float>& dest, WKSampleRange* range) {
    WKSampleRange resolved;
    WTSampleInterleaved<float> frames;
    // The concrete readers deliver interleaved frames only, so a planar destination needs an
    // intermediate block. Failing to allocate it is reported as a failed read.
    if (!CheckBufferRange(dest, range, &resolved) ||
        (resolved.frameCount != 0 &&
         !frames.Allocate(dest.ChannelCount(), resolved.frameCount, dest.SampleRate(), false))) {
        if (range != nullptr) range->frameCount = 0;
        return FailRead();
    }
    uint64_t count = resolved.frameCount;
    int status = 0;
    if (count != 0) {
        status = ReadNextFrames(frames.FramePtr(0), &count);
        const WKSampleRange target{WKSampleRange::kAllChannels, resolved.startFrame,
                                   resolved.frameCount, false, kZKUnaryNormIntv};
        // The whole asked range is copied, not just count frames: the zeroed tail must replace
        // whatever the destination held before.
        dest.CopyCastDeinterleave(frames, target, kWKSampleRangeAll);
    }
    if (range != nullptr) {
        *range = resolved;
        range->frameCount = count;
    }
    return status;
}

int WKSoundFileReader::SkipNextFrames(uint64_t count) {
    return SkipNextFrames(&count);
}

ZKString WKSoundFileReader::GetAllInfoString() const {
    ZKString text("SOUND:\n");
    text.Appendf("Reader:             [%s]\n", fReaderName.c_str());
    text.Appendf("Path:               \"%s\"\n", fPath.c_str());
    text.Appendf("Name:               \"%s\"\n", fPath.ShortFileName().c_str());
    text.Appendf("Exts:               \"%s\"\n", fPath.Extension().c_str());
    text.Appendf("ShortInfo:          \"%s\"\n", fFileInfo.GetShortInfoString().c_str());
    text.Append("INFO:\n");
    text.Append(fFileInfo.GetFullInfoString());
    text.Append("RAW INFO:\n");
    text.Append(fRawInfo);
    return text;
}

void WKSoundFileReader::LogAllInfoString() const {
    ZKLog("%s\n", GetAllInfoString().c_str());
}

int WKSoundFileReader::FailAlreadyOpen() const {
    return ZKLogError(kWKErrSoundFileAlreadyOpen, "The sound-file \"%s\" is already opened",
                      fPath.c_str());
}

int WKSoundFileReader::FailOpen() const {
    return ZKLogError(kWKErrSoundFileOpen, "Can't open (for read) sound-file \"%s\"",
                      fPath.c_str());
}

int WKSoundFileReader::FailInfo() const {
    return ZKLogError(kWKErrSoundFileInfo, "Can't get info of sound-file \"%s\"", fPath.c_str());
}

int WKSoundFileReader::FailDecoder(const char* message) const {
    return ZKLogError(kWKErrSoundFileDecoder, "%s \"%s\"", message, fPath.c_str());
}

int WKSoundFileReader::FailNotOpen() const {
    return ZKLogError(kWKErrSoundFileNotOpen, "The sound-file \"%s\" is not opened", fPath.c_str());
}

int WKSoundFileReader::FailRead() const {
    return ZKLogError(kWKErrSoundFileRead, "Can't read sound-file \"%s\"", fPath.c_str());
}

int WKSoundFileReader::FailSkip() const {
    return ZKLogError(kWKErrSoundFileSkip, "Can't skip in sound-file \"%s\"", fPath.c_str());
}

bool WKSoundFileReader::SystemPath(char* buf) const {
    return ZKFileUtils::GetAsSystemPath(buf, fPath, false);
}

int WKSoundFileReader::BeginOpen(char* buf) const {
    // Tested first, so that a second Open returns without touching the stream in use.
    if (IsOpened()) return FailAlreadyOpen();
    if (!SystemPath(buf)) return FailOpen();
    return 0;
}

int WKSoundFileReader::BeginRead(float* dest, uint64_t* count, bool* proceed) const {
    *proceed = false;
    if (!IsOpened()) {
        // The channel count is still known after Close, as the description stays, so a closed
        // reader hands back silence instead of stale samples.
        if (dest != nullptr) std::memset(dest, 0, *count * fFileInfo.channelCount * sizeof(float));
        *count = 0;
        return FailNotOpen();
    }
    *proceed = *count > 0 && !fEndOfFile;
    return 0;
}

int WKSoundFileReader::FinishRead(float* dest, uint64_t asked, uint64_t read, int status,
                                  uint64_t* count) {
    // A failed read counts as no frames at all. The whole block is therefore zeroed and the end
    // flag is set below, so later reads stop in BeginRead until ResetPosition clears the flag.
    if (status != 0) read = 0;
    // Keeps asked - read from wrapping and the position from passing what was asked.
    read = std::min(read, asked);
    const uint64_t channels = fFileInfo.channelCount;
    if (dest != nullptr && read < asked) {
        // Offsets are in floats, not frames: with 2 channels, 1000 frames asked and 600 read,
        // zeroing starts at float 1200 and covers 800 floats.
        std::memset(dest + read * channels, 0, (asked - read) * channels * sizeof(float));
    }
    fFramePosition += read;
    // A short read does not set the flag; the next one, which gets nothing, does. Asking for 0
    // frames says nothing about the end and leaves it alone.
    if (read == 0 && asked > 0) fEndOfFile = true;
    *count = read;
    return status;
}

int WKSoundFileReader::FinishSkip(uint64_t passed, int status, uint64_t* count) {
    if (status != 0) passed = 0;
    fFramePosition += passed;
    *count = passed;
    return status;
}

int WKSoundFileReader::SkipByDecoding(
    uint64_t* count, const std::function<int(float* dest, uint64_t n, uint64_t* got)>& decode) {
    if (!IsOpened()) {
        *count = 0;
        return FailNotOpen();
    }
    if (*count == 0 || fEndOfFile) return FinishSkip(0, 0, count);
    constexpr uint64_t kBlock = 4096;
    std::vector<float> scratch(kBlock * fFileInfo.channelCount);
    uint64_t passed = 0;
    // Goes in blocks to bound the scratch memory: a skip of 10000 frames decodes 4096, 4096 and
    // then 1808.
    while (passed < *count) {
        uint64_t got = 0;
        if (decode(scratch.data(), std::min(kBlock, *count - passed), &got) != 0) {
            // A failure in a later block reports 0 for the whole skip, and the position does not
            // advance by the earlier blocks.
            return FinishSkip(0, FailSkip(), count);
        }
        // The end of the file makes the skip shorter, not failed: the caller sees it from the
        // count.
        if (got == 0) break;
        passed += got;
    }
    return FinishSkip(passed, 0, count);
}

void WKSoundFileReader::ResetPosition() {
    fFramePosition = 0;
    fEndOfFile = false;
}
