/*
 * Reads MP3 files through a libmad decoder and presents them with an exact length. Opening counts
 * the file's frames, or takes the count from a process-wide cache, then starts the decoder on the
 * same stream and fills in the description and raw text. Reads and skips both pass through
 * DeliverFrames, which never goes beyond the described length and replaces an undecodable chunk
 * with silence. The frames delivered since opening are counted apart from the base class's
 * position, and Open and Close reset both.
 */
#include "sound/readers/WKSoundFileReaderLibMad.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKLog.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "sound/readers/WKSoundFileReaderLibMadLow.h"

namespace {

// One cached exact count.
struct WKMP3FileEntry {
    ZKFilePath path;
    // Size and modification time stand for the file's content: when either differs, the stored
    // count no longer holds.
    uint64_t fileSize = 0;
    uint64_t modified = 0;
    uint64_t frameCount = 0;
};

// The process-wide cache of exact counts, shared by readers that open on any thread. Never
// trimmed: one entry per file path.
class WKMP3FileCache {
public:
    static WKMP3FileCache& Shared() {
        static WKMP3FileCache cache;
        return cache;
    }
    bool Find(const ZKFilePath& path, uint64_t size, uint64_t modified, uint64_t* count) {
        std::lock_guard<std::mutex> lock(fMutex);
        // The entry is compared and copied while the lock is held, since a Store on another thread
        // may grow the vector and move its entries.
        const WKMP3FileEntry* entry = FindByPath(path);
        // A stale entry is left in place; the Store that follows the new count overwrites it.
        if (entry == nullptr || entry->fileSize != size || entry->modified != modified) {
            return false;
        }
        *count = entry->frameCount;
        return true;
    }
    void Store(const ZKFilePath& path, uint64_t size, uint64_t modified, uint64_t count) {
        std::lock_guard<std::mutex> lock(fMutex);
        // Reusing the path's entry keeps the list at one entry per path, even when a file is
        // changed and counted again.
        WKMP3FileEntry* entry = FindByPath(path);
        if (entry == nullptr) {
            if (fEntries.empty()) fEntries.reserve(20);
            entry = &fEntries.emplace_back();
            entry->path = path;
        }
        entry->fileSize = size;
        entry->modified = modified;
        entry->frameCount = count;
    }

private:
    // The caller must hold fMutex, and may use the returned pointer only while it does.
    WKMP3FileEntry* FindByPath(const ZKFilePath& path) {
        for (WKMP3FileEntry& entry : fEntries) {
            if (entry.path == path) return &entry;
        }
        return nullptr;
    }
    std::mutex fMutex;
    std::vector<WKMP3FileEntry> fEntries;
};

const char* LayerName(int layer) {
    switch (layer) {
        case MAD_LAYER_I:
            return "MPEG layer I";
        case MAD_LAYER_II:
            return "MPEG layer II";
        case MAD_LAYER_III:
            return "MPEG layer III";
        default:
            return "unexpected value";
    }
}

const char* ModeName(int mode) {
    switch (mode) {
        case MAD_MODE_SINGLE_CHANNEL:
            return "single channel";
        case MAD_MODE_DUAL_CHANNEL:
            return "dual channel";
        case MAD_MODE_JOINT_STEREO:
            return "joint stereo";
        case MAD_MODE_STEREO:
            return "normal LR stereo";
        default:
            return "unexpected value";
    }
}

const char* EmphasisName(int emphasis) {
    static const char* const kNames[] = {"no", "50/15 us", "reserved", "CCITT J.17"};
    return emphasis >= 0 && emphasis < 4 ? kNames[emphasis] : "unexpected value";
}

// The names of the header's flags in libmad's bit order, joined by " / ".
ZKString FlagNames(int flags) {
    static const struct {
        int mask;
        const char* name;
    } kFlags[] = {
        {MAD_FLAG_NPRIVATE_III, "NPRIVATE_III"},
        {MAD_FLAG_INCOMPLETE, "INCOMPLETE"},
        {MAD_FLAG_PROTECTION, "PROTECTION"},
        {MAD_FLAG_COPYRIGHT, "COPYRIGHT"},
        {MAD_FLAG_ORIGINAL, "ORIGINAL"},
        {MAD_FLAG_PADDING, "PADDING"},
        {MAD_FLAG_I_STEREO, "I_STEREO"},
        {MAD_FLAG_MS_STEREO, "MS_STEREO"},
        {MAD_FLAG_FREEFORMAT, "FREEFORMAT"},
        {MAD_FLAG_LSF_EXT, "LSF_EXT"},
        {MAD_FLAG_MC_EXT, "MC_EXT"},
        {MAD_FLAG_MPEG_2_5_EXT, "MPEG_2_5_EXT"},
    };
    ZKString names;
    for (const auto& flag : kFlags) {
        // The whole mask is compared because MAD_FLAG_NPRIVATE_III spans several bits: a plain
        // non-zero test would name it when only one of them is set.
        if ((flags & flag.mask) != flag.mask) continue;
        if (!names.IsEmpty()) names.Append(" / ");
        names.Append(flag.name);
    }
    return names.IsEmpty() ? ZKString("no flag") : names;
}

}  // namespace

std::unique_ptr<WKSoundFileReader> WKSoundFileReaderLibMad::New(const ZKFilePath& path) {
    return std::make_unique<WKSoundFileReaderLibMad>(path);
}

const ZKStringArray& WKSoundFileReaderLibMad::GetRecognizedFileExtensions() {
    static const ZKStringArray extensions{ZKString("mp3")};
    return extensions;
}

// The decoder object exists from construction on, so Close can call it without a test even if Open
// never ran.
WKSoundFileReaderLibMad::WKSoundFileReaderLibMad(const ZKFilePath& path)
    : WKSoundFileReader("Mad", path), fDecoder(std::make_unique<WKSoundFileReaderLibMadLow>()) {}

WKSoundFileReaderLibMad::~WKSoundFileReaderLibMad() {
    // Close has to be called here: by the time the base destructor runs, the decoder and stream
    // members are out of reach.
    Close();
}

int WKSoundFileReaderLibMad::ExactFrameCount(uint64_t size, uint64_t modified, uint64_t* count) {
    WKMP3FileCache& cache = WKMP3FileCache::Shared();
    // A hit spares the pass over the stream that an exact count takes, so reopening an unchanged
    // file is cheap.
    if (cache.Find(GetFilePath(), size, modified, count)) return 0;
    // Counted outside the lock: two readers of one file may both count, and store the same.
    if (LowComputeExactFrameCountOfMp3File(fStream, count) != 0) return -1;
    cache.Store(GetFilePath(), size, modified, *count);
    return 0;
}

int WKSoundFileReaderLibMad::Open() {
    char systemPath[kZKSystemPathBufferSize];
    if (const int status = BeginOpen(systemPath); status != 0) return status;
    const int descriptor = ZKFileLinux::Open(systemPath, ZKFileLinux::kOpenReadRegular);
    ZKFileLinuxInfo fileInfo;
    // Size and time are taken from the open descriptor, not from the path, so they belong to the
    // very file that is counted even if the path is replaced meanwhile.
    if (descriptor < 0 || !ZKFileLinux::GetInfo(descriptor, &fileInfo) ||
        (fStream = fdopen(descriptor, "rb")) == nullptr) {
        // When fdopen fails the descriptor is still ours to close. Once it succeeds the stream
        // owns it, and the fclose in Close releases both.
        if (descriptor >= 0) ZKFileLinux::Close(descriptor);
        return FailOpen();
    }

    static constexpr const char* kDecoderText = "Can't init the MP3 decoder for sound-file";
    uint64_t exact = 0;
    mad_header header;
    uint64_t estimate = 0;
    // Both steps work on fStream, and the decoder is not started when the count has failed.
    if (ExactFrameCount(fileInfo.size, fileInfo.modified, &exact) != 0 ||
        fDecoder->DecodeStart(fStream, &header, &estimate) != 0) {
        // From here on a failure must go through Close, since the stream is open and a failed Open
        // has to leave the reader closed.
        Close();
        return FailDecoder(kDecoderText);
    }

    // libmad gives a duration as whole seconds plus a fraction in units of 1/MAD_TIMER_RESOLUTION.
    // A block of 1152 frames at 44100 Hz lasts about 0.026 s.
    const double blockDuration =
        static_cast<double>(header.duration.seconds) +
        static_cast<double>(header.duration.fraction) / MAD_TIMER_RESOLUTION;
    fRawInfo.Clear();
    fRawInfo.Appendf("layer:              %d (%s)\n", header.layer, LayerName(header.layer));
    fRawInfo.Appendf("mode:               %d (%s)\n", header.mode, ModeName(header.mode));
    fRawInfo.Appendf("mode_ext:           %d\n", header.mode_extension);
    fRawInfo.Appendf("emphasis:           %d (%s)\n", header.emphasis,
                     EmphasisName(header.emphasis));
    fRawInfo.Appendf("bitrate:            %lu\n", header.bitrate);
    fRawInfo.Appendf("samplerate:         %u\n", header.samplerate);
    fRawInfo.Appendf("crc_check:          %u\n", header.crc_check);
    fRawInfo.Appendf("crc_target:         %u\n", header.crc_target);
    fRawInfo.Appendf("flags:              0x%04X (%s)\n", static_cast<unsigned int>(header.flags),
                     FlagNames(header.flags).c_str());
    fRawInfo.Appendf("priv_bits:          %d\n", header.private_bits);
    fRawInfo.Appendf("block_duration:     %.3lf\n", blockDuration);
    fRawInfo.Appendf("block_frame_count:  %d\n",
                     static_cast<int>(header.samplerate * blockDuration));
    fRawInfo.Appendf("exact_frame_count:  %lld\n", static_cast<long long>(exact));
    fRawInfo.Appendf("estim_frame_count:  %lld\n", static_cast<long long>(estimate));
    fRawInfo.Appendf("file_data_pos:      %lld\n",
                     static_cast<long long>(fDecoder->DataPosition()));

    // The description takes the exact count; the decoder's estimate appears only in the raw text.
    // The bitrate is handed over in kbit/s: 128000 becomes 128.
    if (header.samplerate == 0 || header.bitrate == 0 ||
        !fFileInfo.SetupForRead(WKAudioFormatFromZKString("mp3"), fDecoder->Channels(), exact,
                                header.samplerate, 0, header.bitrate / 1000.0)) {
        Close();
        return FailInfo();
    }
    ResetPosition();
    fDelivered = 0;
    return 0;
}

void WKSoundFileReaderLibMad::Close() {
    // The decoder is finished before the stream it was started on is closed.
    fDecoder->DecodeFinish();
    if (fStream != nullptr) fclose(fStream);
    // Clearing the pointer makes a repeated Close harmless to the stream, which matters because
    // the destructor closes once more.
    fStream = nullptr;
    fDelivered = 0;
    ResetPosition();
}

int WKSoundFileReaderLibMad::DeliverFrames(float* dest, uint64_t n, uint64_t* delivered) {
    *delivered = 0;
    // Never beyond the described length, which the caller has sized its buffers by.
    const uint64_t wanted = std::min(n, fFileInfo.frameCount - fDelivered);
    // At the described end this returns success with 0 frames; FinishRead takes that as the end of
    // the file and SkipByDecoding stops on it. With 100000 frames described, 99000 delivered and
    // 4096 asked, wanted is 1000.
    if (wanted == 0) return 0;
    bool end = false;
    if (fDecoder->DecodeNextFrames(WKSoundFileReaderLibMadLow::kDecode, dest, wanted, delivered,
                                   &end) != 0) {
        return -1;
    }
    // Frames are still due here, so 0 means a chunk that cannot be decoded. Passing 0 on would be
    // taken for the end and cut the sound short, so the whole wanted block becomes silence and
    // counts as delivered.
    if (*delivered == 0) {
        ZKLogWarning(kWKWarnSoundDecoder,
                     "Mad can't decode the current MP3 chunk, pass a zero buffer");
        std::memset(dest, 0, wanted * fFileInfo.channelCount * sizeof(float));
        *delivered = wanted;
    }
    // Silent replacement frames are counted as well, which keeps the total within the described
    // length.
    fDelivered += *delivered;
    return 0;
}

int WKSoundFileReaderLibMad::ReadNextFrames(float* dest, uint64_t* count) {
    bool proceed = false;
    if (const int status = BeginRead(dest, count, &proceed); status != 0 || !proceed) {
        // When BeginRead fails it has already zeroed the block and the count. Otherwise there is
        // nothing to read, and FinishRead with 0 frames silences the block of a reader that stands
        // at its end.
        return status != 0 ? status : FinishRead(dest, *count, 0, 0, count);
    }
    const uint64_t asked = *count;
    uint64_t got = 0;
    // FailRead logs and gives the code as this argument is evaluated; FinishRead then zeroes the
    // block and returns that same code.
    if (DeliverFrames(dest, asked, &got) != 0) return FinishRead(dest, asked, 0, FailRead(), count);
    return FinishRead(dest, asked, got, 0, count);
}

int WKSoundFileReaderLibMad::SkipNextFrames(uint64_t* count) {
    // Skipped frames are really decoded, because an MP3 frame may need data from the frames before
    // it. Going through DeliverFrames also keeps fDelivered in step, so a read after a skip still
    // ends at the described length.
    return SkipByDecoding(count, [this](float* dest, uint64_t n, uint64_t* got) {
        return DeliverFrames(dest, n, got);
    });
}
