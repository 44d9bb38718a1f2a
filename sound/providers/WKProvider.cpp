/*
 * Describes a sound file, loads it block by block and copies its frames out as floats or doubles,
 * even while the load is running. A load goes from to-do through loading and read to done: a start
 * step allocates, repeated next steps read a block and digest as many bytes of the file, and an
 * end step frees the loading tools. Decoded sounds are read into fSamples, mapped ones stay in the
 * file and are converted at each copy. The claim flag keeps two loaders apart, the audio gate
 * guards the freeing of buffers, and the load state and frame count are published with release
 * stores for the copying threads.
 */
#include "sound/providers/WKProvider.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileMmap.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringForms.h"
#include "sound/buffers/WKSampleRange.h"
#include "sound/providers/WKProviderStatus.h"
#include "sound/readers/WKSoundFileReader.h"
#include "sound/realtime/WKAudioGate.h"
#include "sound/settings/WKSoundSettings.h"
#include "sound/signal/WKSig.h"
#include "sound/signal/WKSigPCM.h"

namespace {

// Holds the last ID given out, so the first provider gets the null ID plus 1. Relaxed order is
// enough because the IDs only have to differ.
std::atomic<WKProviderID> sLastProviderID{kWKNullProviderID};

bool Verbose() {
    return WKSoundSettings::sShared.VerboseLevel() >= 2;
}

// The frames of a span [start, start + length) that fall inside a sound of `frames` frames: the
// first sound frame, the count and the destination offset. Count 0 when none.
struct CopySpan {
    uint64_t source = 0;
    uint64_t count = 0;
    uint64_t offset = 0;
};

// Clips a span that may begin before the sound or run past its end. For a sound of 1000 frames,
// start −100 and length 256 give source 0, count 156, offset 100; start 900 gives source 900,
// count 100, offset 0.
CopySpan SpanInSound(int64_t start, uint64_t length, uint64_t frames) {
    CopySpan span;
    if (length == 0 || frames == 0) return span;
    // Capped so that the conversion to a signed count cannot turn negative.
    const int64_t total = static_cast<int64_t>(std::min<uint64_t>(frames, INT64_MAX / 2));
    if (start >= total) return span;
    // start < total, and length stays far below 2^63, so the sum cannot overflow.
    const int64_t end = std::min<int64_t>(start + static_cast<int64_t>(length), total);
    const int64_t first = std::max<int64_t>(start, 0);
    // Reached when the whole span lies before frame 0, such as start −300 with length 256.
    if (end <= first) return span;
    span.source = static_cast<uint64_t>(first);
    span.count = static_cast<uint64_t>(end - first);
    span.offset = static_cast<uint64_t>(first - start);
    return span;
}

template <typename T>
void ZeroFrames(WTSampleBuffer<T>& dst, uint64_t start, uint64_t count) {
    if (count > 0) dst.Zeroset(WKSampleRange{WKSampleRange::kAllChannels, start, count});
}

// The file's identity now; an unknown one when no regular file is there.
ZKFileIdentity IdentityNow(const ZKFilePath& path) {
    ZKFileIdentity identity;
    ZKFileUtils::GetFileIdentity(path, &identity);
    return identity;
}

}  // namespace

// A file that can't be described still gives a provider, with an error and no kind; the status
// from Reinit is dropped here, so callers have to look at the error.
WKProvider::WKProvider(const ZKFilePath& path)
    : fID(sLastProviderID.fetch_add(1, std::memory_order_relaxed) + 1) {
    Reinit(path);
    // The mask keeps the index within the eight colours: ID 9 gives index 1, green. Reinit leaves
    // the colour alone, so it stays with the provider when the path changes.
    fColor = WKProviderGetUIDataColor(fID & 7);
}

WKProvider::~WKProvider() {
    LowFreeMemory(false);
}

// Lowers the hold count but not below 0, so a surplus call does nothing. A failed exchange reloads
// the count, and the loop tests it again before the next try.
void WKProvider::Unhold() {
    uint32_t count = fHoldCount.load(std::memory_order_relaxed);
    while (count > 0 &&
           !fHoldCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
}

// Prefers what was read from the file itself and falls back to the saved description while the
// file's is not valid.
const WKAudioInfo& WKProvider::GetBestInfo() const {
    if (fFileInfo.valid) return fFileInfo;
    return fSavedInfo;
}

// Does not wait: it returns false when the provider is already claimed, also by the same thread.
// That is why the public load methods claim once and then call the DoLoad methods, which don't
// claim. The acquire here pairs with the release in Unclaim, so the next loader sees the plain
// fields the last one wrote.
bool WKProvider::TryClaim() const {
    bool expected = false;
    return fClaimed.compare_exchange_strong(expected, true, std::memory_order_acquire,
                                            std::memory_order_relaxed);
}

void WKProvider::Unclaim() const {
    fClaimed.store(false, std::memory_order_release);
}

// Drops the reader, the digester and the block buffers. Without keepSamples it also drops the
// samples or the mapping and clears the failed-read mark, which belongs to the data being dropped.
void WKProvider::LowFreeMemory(bool keepSamples) {
    // The audio thread may be copying from the samples or the mapping: they change only while it
    // keeps out. The reader and the file are handed out of the gate and closed after it reopens.
    std::unique_ptr<WKSoundFileReader> reader;
    std::unique_ptr<ZKFile> mappedFile;
    std::unique_ptr<ZKFileBytesDigest> digester;
    {
        WKAudioGateClosed gate;
        reader = std::move(fReader);
        digester = std::move(fDigester);
        fStaging.Free();
        fScratch.Free();
        if (!keepSamples) {
            fSamples.Free();
            // The view and the base pointer point into the mapping, so both are reset before the
            // file that owns it is handed out.
            fRawView.DetachPCMData();
            fMapBase = nullptr;
            fReadFailed.store(false, std::memory_order_release);
            mappedFile = std::move(fMappedFile);
        }
        fFramesLoaded.store(0, std::memory_order_release);
        fBlockFrames = 0;
        fEmptyReads = 0;
    }
}

// Drops everything loaded and describes the file at the path anew, leaving the state at to-do on
// success. On failure the state goes straight to done with an error, so later loads are refused
// until another Reinit.
int WKProvider::Reinit(const ZKFilePath& path) {
    // The audio thread reads the description of a provider it plays: it keeps out until the
    // provider is described again.
    WKAudioGateClosed gate;
    LowFreeMemory(false);
    ++fDescriptionStamp;
    fPath = path;
    // Taken before the description is read, so that a file written in between shows up as changed
    // at the next comparison.
    fIdentity = IdentityNow(path);
    fDigest = 0;
    fDigestKnown.store(false, std::memory_order_release);
    fName = path.ShortFileName();
    fReaderName.Clear();
    // The reader's own messages are muted because a failure is logged below with a status of its
    // own; logging is on again before that.
    ZKLogErrorMute();
    const int described = WKSoundFileReader::ReadSoundInfo(path, &fFileInfo, &fReaderName, nullptr);
    ZKLogErrorUnmute();
    if (described != 0) {
        const bool missing = !ZKFileUtils::FileExists(path);
        fKind = kKindNone;
        fFileInfo.Clear(false);
        fError.store(missing ? kErrorLost : kErrorFailed, std::memory_order_relaxed);
        fLoadState.store(kLoadDone, std::memory_order_release);
        const int status =
            missing
                ? ZKLogError(kWKErrProviderFileNotFound,
                             "Can't build provider with not found sound file \"%s\"", path.c_str())
                : ZKLogError(kWKErrProviderUnknownFormat,
                             "Can't build provider with unknown format sound file \"%s\"",
                             path.c_str());
        LowBuildStatusStrings();
        return status;
    }
    // Mapping needs plain PCM at a known position in the file; every other readable sound is
    // decoded into memory.
    const bool mapped = WKSoundSettings::sShared.UseMemoryMapping() &&
                        WKAudioPCMInfoIsValid(fFileInfo.pcmInfo) && fFileInfo.dataPosition >= 0;
    fKind = mapped ? kKindMapped : kKindDecoded;
    fError.store(kErrorNone, std::memory_order_relaxed);
    // Stored after the kind and the error, so a thread that sees to-do through an acquire load
    // sees both of them.
    fLoadState.store(kLoadToDo, std::memory_order_release);
    LowBuildStatusStrings();
    return 0;
}

// Compares identities only, so a file rewritten with the same bytes may count as changed here;
// LookOnDisk can tell that case apart.
bool WKProvider::FileChangedSinceDescribed() const {
    return IdentityNow(fPath) != fIdentity;
}

// Goes from the cheapest test to the dearest: identity, then size, then a digest of the whole
// file, which reads all of it. *now is written before any of the returns.
WKProvider::DiskState WKProvider::LookOnDisk(ZKFileIdentity* now) const {
    const ZKFileIdentity found = IdentityNow(fPath);
    if (now != nullptr) *now = found;
    // Tested before the identity: after a failed read the data held can't stand for the file, even
    // when the identity still matches.
    if (HasFailedRead()) return kDiskChanged;
    if (found == fIdentity) return kDiskUnchanged;
    // Another size is other bytes: only a file of the same size is read to be compared.
    if (!found.known || !fIdentity.known || found.size != fIdentity.size || !IsDigestKnown()) {
        return kDiskChanged;
    }
    uint64_t digest = 0;
    if (!ZKFileBytesDigest::OfFile(fPath, &digest) || digest != fDigest) return kDiskChanged;
    // The bytes digested are those of the identity found only if nothing wrote them meanwhile.
    return IdentityNow(fPath) == found ? kDiskSameBytes : kDiskChanged;
}

// Digests one more block of the file. The digester is dropped at the end whether or not it
// succeeded, because EndReadingOnceDigested takes its absence as the sign that digesting is over.
void WKProvider::StepDigest() {
    if (fDigester == nullptr) return;
    if (fDigester->Step(fDigestStepBytes)) return;
    // A file written while it was read has no digest of its own: the next look reads it again.
    if (fDigester->IsDone() && IdentityNow(fPath) == fIdentity) {
        fDigest = fDigester->Value();
        // Released after fDigest is written, so whoever sees the flag with acquire also sees the
        // value.
        fDigestKnown.store(true, std::memory_order_release);
    }
    fDigester.reset();
}

// Moves to read only when the digest is finished too. If the samples are done first, the state
// stays at loading and further DoLoadNext calls just step the digest.
void WKProvider::EndReadingOnceDigested() {
    if (fDigester == nullptr) fLoadState.store(kLoadRead, std::memory_order_release);
}

// Has to be asked after a copy from the mapping, since the cut comes to light when the missing
// pages are touched. It also marks the read as failed, which makes LookOnDisk report a changed
// file.
bool WKProvider::MappingCutSeen() const {
    if (!ZKFileMmap::WasCut(fMapBase)) return false;
    fReadFailed.store(true, std::memory_order_release);
    return true;
}

// Runs a whole load in the calling thread. It returns 0 without loading when another loader holds
// the claim or the state is not to-do, so 0 alone does not mean that the sound is available.
int WKProvider::LoadSoundSync() {
    if (!TryClaim()) return 0;
    int status = 0;
    if (GetLoadState() == kLoadToDo) {
        status = DoLoadStart();
        while (status == 0 && GetLoadState() == kLoadLoading) status = DoLoadNext();
        // Frees the loading tools after a full or a failed read, as DoLoadNext leaves the state at
        // read in both cases. After a failed start it does nothing.
        DoLoadEnd();
    }
    Unclaim();
    return status;
}

// Takes one step of a load that the caller paces. kWKErrProviderState means either that another
// loader holds the claim or that the state does not allow a start.
int WKProvider::LowLoadStart() {
    if (!TryClaim()) return kWKErrProviderState;
    const int status = DoLoadStart();
    Unclaim();
    return status;
}

int WKProvider::LowLoadNext() {
    if (!TryClaim()) return kWKErrProviderState;
    const int status = DoLoadNext();
    Unclaim();
    return status;
}

// Returns silently when the claim is taken; the state then stays at read and the call has to be
// repeated.
void WKProvider::LowLoadEnd() {
    if (!TryClaim()) return;
    DoLoadEnd();
    Unclaim();
}

// Ends a load that could not start: looks on disk to tell a lost file from an unusable one, then
// frees whatever was already allocated. The state becomes done, not to-do, so the start is not
// tried again until Reinit. The status is handed back for the caller to return.
int WKProvider::FailLoadStart(int status) {
    fError.store(ZKFileUtils::FileExists(fPath) ? kErrorFailed : kErrorLost,
                 std::memory_order_relaxed);
    fLoadState.store(kLoadDone, std::memory_order_release);
    LowFreeMemory(false);
    if (status == kWKErrProviderMemory) {
        ZKLogError(status, "Can't allocate memory for provider \"%s\"", fPath.c_str());
    }
    return status;
}

// Checks the limits, prepares the buffers and the source for the sound's kind, then opens the
// loading state. Every failure after the first check goes through FailLoadStart, so no
// half-prepared load is left behind.
int WKProvider::DoLoadStart() {
    if (GetLoadState() != kLoadToDo || !fFileInfo.valid) return kWKErrProviderState;
    const uint32_t channels = fFileInfo.channelCount;
    const uint64_t frames = FrameCount();
    const uint32_t blockMB =
        std::clamp(WKSoundSettings::sShared.ReadBlockSizeMB(), kMinBlockSizeMB, kMaxBlockSizeMB);
    const uint64_t maxMB = WKSoundSettings::sShared.SoundMaxSizeMB();
    // The limit counts one channel of floats, as the preference is documented; the channel count
    // and the buffers' own bounds are checked beside it, before anything is allocated.
    const bool tooBig =
        channels > kMaxChannels ||
        (fKind == kKindDecoded && (frames * 4 > (maxMB << 20) || frames >= kMaxDecodedFrames));
    if (tooBig) {
        ZKLogError(kWKErrProviderTooBig, "Can't build provider with biggest sound file \"%s\"",
                   fPath.c_str());
        return FailLoadStart(kWKErrProviderTooBig);
    }
    // Frames in one block of floats: 1 MB and 2 channels give 1048576 / 8 = 131072.
    fBlockFrames = (uint64_t{blockMB} << 20) / (uint64_t{channels} * 4);
    const double rate = fFileInfo.sampleRate;
    if (fKind == kKindMapped) {
        if (fFileInfo.dataPosition < 0) return FailLoadStart(kWKErrProviderOpen);
        if (!fScratch.AllocateClean(channels, fBlockFrames, rate)) {
            return FailLoadStart(kWKErrProviderMemory);
        }
        fMappedFile = std::make_unique<ZKFile>(fPath, 0u);
        if (const int status = fMappedFile->OpenForRead()) return FailLoadStart(status);
        unsigned long long size = 0;
        const auto* base = static_cast<const uint8_t*>(fMappedFile->MemMapAll(&size));
        const uint64_t position = static_cast<uint64_t>(fFileInfo.dataPosition);
        // A file cut before its data fails; a sound of no frames may end where its data begin.
        if (base == nullptr || position > size || (position == size && frames > 0)) {
            return FailLoadStart(kWKErrProviderOpen);
        }
        // The file may have been cut since it was described: attach only the frames it holds.
        const uint64_t frameBytes =
            uint64_t{channels} * ((fFileInfo.pcmInfo & kWKAudioPCMBitCountMask) / 8);
        // The division drops a partial frame at the end. With 16-bit stereo a frame is 4 bytes, so
        // 4046 bytes with the data at 44 hold 1000 frames. The test above ensures that size −
        // position does not wrap.
        const uint64_t held = frameBytes == 0 ? 0 : (size - position) / frameBytes;
        if (held < frames) {
            ZKLogWarning(kWKWarnProviderShorter,
                         "Real duration is lower (-%d frames) than the expected in sound file "
                         "\"%s\"",
                         static_cast<int>(frames - held), fPath.c_str());
            // Corrects the description itself, so that the attached view, the progress and the
            // copies all work with the frames really there; the texts show the duration and are
            // rebuilt.
            fFileInfo.SetFrameCount(held);
            LowBuildStatusStrings();
        }
        fMapBase = base;
        if (!fRawView.AttachPCMData(base + position, fFileInfo.pcmInfo, channels, FrameCount(),
                                    rate)) {
            return FailLoadStart(kWKErrProviderOpen);
        }
    } else if (fKind == kKindDecoded) {
        // fStaging takes one interleaved block from the reader, fSamples the whole sound with its
        // channels apart.
        if (!fStaging.AllocateClean(channels, fBlockFrames, rate) ||
            !fSamples.AllocateClean(channels, frames, rate)) {
            return FailLoadStart(kWKErrProviderMemory);
        }
        fReader = WKSoundFileReader::New(fPath, true);
        if (fReader == nullptr) return FailLoadStart(kWKErrProviderOpen);
        fReaderName = fReader->GetReaderName();
    } else {
        return FailLoadStart(kWKErrProviderOpen);
    }
    fEmptyReads = 0;
    fFramesLoaded.store(0, std::memory_order_relaxed);
    // The bytes are digested at the pace of the samples: a block of the same size a step.
    fDigestStepBytes = uint64_t{blockMB} << 20;
    fDigester = std::make_unique<ZKFileBytesDigest>();
    // A digest that can't start does not stop the load; without one, LookOnDisk reports any new
    // identity as changed.
    if (!fDigester->Start(fPath)) fDigester.reset();
    // Comes last: other threads begin to copy once the state leaves to-do, so the buffers, the
    // view and the zero frame count must be in place.
    fLoadState.store(kLoadLoading, std::memory_order_release);
    if (Verbose()) {
        ZKLog("- WKProvider::LowLoadStart() sta:%u total:%llu path:\"%s\"\n", GetLoadState(),
              static_cast<unsigned long long>(FrameCount()), fPath.c_str());
    }
    return 0;
}

// Reads one block and takes one digest step. A sound of 2.5 blocks fills up in three full reads,
// and a fourth call finds nothing remaining and ends the reading, if the digest is finished by
// then. A read failure also moves the state to read, with the error set, so that DoLoadEnd can
// clean up.
int WKProvider::DoLoadNext() {
    if (GetLoadState() != kLoadLoading) return kWKErrProviderState;
    StepDigest();
    const uint64_t loaded = fFramesLoaded.load(std::memory_order_relaxed);
    // Can't wrap below 0, because the count published below is at most the frame count.
    const uint64_t remaining = FrameCount() - loaded;
    if (remaining == 0) {
        EndReadingOnceDigested();
    } else {
        uint64_t n = 0;
        if (fKind == kKindMapped) {
            n = std::min(fBlockFrames, remaining);
            // The copies take their frames from fRawView, not from this block; the pass goes
            // through the mapped data once, so a cut file is noticed during the load.
            fScratch.CopyCastDeinterleavePCMData(
                fRawView, WKSampleRange{WKSampleRange::kAllChannels, 0, n},
                WKSampleRange{WKSampleRange::kAllChannels, loaded, n});
            if (MappingCutSeen()) {
                fError.store(kErrorFailed, std::memory_order_relaxed);
                fLoadState.store(kLoadRead, std::memory_order_release);
                return ZKLogError(kZKErrFileRead,
                                  "Can't read sound file \"%s\": it was cut while it was read",
                                  fPath.c_str());
            }
        } else if (fKind == kKindDecoded) {
            // In: the frames wanted; out: the frames read.
            n = fBlockFrames;
            if (const int status = fReader->ReadNextFrames(fStaging.FramePtr(0), &n)) {
                fError.store(kErrorFailed, std::memory_order_relaxed);
                fLoadState.store(kLoadRead, std::memory_order_release);
                return status;
            }
            // The file holds more than its description said. fSamples has room for the described
            // count only, so the surplus is cut off.
            if (n > remaining) {
                ZKLogWarning(kWKWarnProviderLonger,
                             "Real duration is greater (+%d frames) than the expected in sound "
                             "file \"%s\"",
                             static_cast<int>(n - remaining), fPath.c_str());
                n = remaining;
            }
            if (n > 0) {
                fSamples.CopyCastDeinterleave(fStaging,
                                              WKSampleRange{WKSampleRange::kAllChannels, loaded, n},
                                              WKSampleRange{WKSampleRange::kAllChannels, 0, n});
            }
        } else {
            fError.store(kErrorFailed, std::memory_order_relaxed);
            fLoadState.store(kLoadRead, std::memory_order_release);
            return kWKErrProviderOpen;
        }
        if (n > 0) {
            // Publishes the block: a copy that reads this count also sees the samples under it.
            fFramesLoaded.store(loaded + n, std::memory_order_release);
            // Empty reads count only in a row; a block with frames starts the count again.
            fEmptyReads = 0;
        } else if (++fEmptyReads >= kMaxEmptyReads) {
            ZKLogWarning(kWKWarnProviderShorter,
                         "Real duration is lower (-%d frames) than the expected in sound file "
                         "\"%s\"",
                         static_cast<int>(remaining), fPath.c_str());
            // After too many empty reads the sound counts as complete, with a warning but no
            // error. The full count makes the next call find nothing remaining if the digest still
            // has to finish.
            fFramesLoaded.store(FrameCount(), std::memory_order_release);
            EndReadingOnceDigested();
        }
    }
    if (Verbose()) {
        ZKLog("- WKProvider::LowLoadNext()  sta:%u fra:%llu\n", GetLoadState(),
              static_cast<unsigned long long>(fFramesLoaded.load(std::memory_order_relaxed)));
    }
    return 0;
}

// Acts only on a finished reading, so calling it early or twice does nothing. The samples or the
// mapping are kept when there was no error and dropped otherwise.
void WKProvider::DoLoadEnd() {
    if (GetLoadState() != kLoadRead) return;
    fLoadState.store(kLoadDone, std::memory_order_release);
    LowFreeMemory(GetError() == kErrorNone);
    if (Verbose()) {
        ZKLog("- WKProvider::LowLoadEnd()   sta:%u err:%d\n", GetLoadState(),
              static_cast<int>(GetError()));
    }
}

// Once the reading is over the answer comes from the description, because the end of the load sets
// fFramesLoaded back to 0. A failed sound reports 0 frames.
uint64_t WKProvider::LoadingFrameCount() const {
    switch (GetLoadState()) {
        case kLoadLoading:
            return fFramesLoaded.load(std::memory_order_acquire);
        case kLoadRead:
        case kLoadDone:
            return GetError() == kErrorNone ? FrameCount() : 0;
        default:
            return 0;
    }
}

// With 131072 of 524288 frames loaded the result is 0.25. It can reach 1.0 while the state is
// still loading, as the digest is not part of it; a sound of no frames stays at 0.0 until it is
// read.
double WKProvider::LoadingProgress() const {
    switch (GetLoadState()) {
        case kLoadLoading:
            return FrameCount() == 0 ? 0.0
                                     : static_cast<double>(LoadingFrameCount()) /
                                           static_cast<double>(FrameCount());
        case kLoadRead:
        case kLoadDone:
            return GetError() == kErrorNone ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

bool WKProvider::IsSoundDataCompletelyAvailable() const {
    if (GetError() != kErrorNone) return false;
    // A mapped sound can be copied in full as soon as its load has started, since the copies read
    // the file directly; a decoded one needs all its blocks first. The comparison relies on to-do
    // being the lowest of the states.
    if (fKind == kKindMapped) return GetLoadState() > kLoadToDo;
    if (fKind == kKindDecoded) return GetLoadState() == kLoadDone;
    return false;
}

// Counts the sound's data alone, not the block buffers of a running load. For a mapped sound it is
// the size of the mapped data.
uint64_t WKProvider::GetUsedMemory() const {
    if (fKind == kKindDecoded) return fSamples.UsedMemory();
    if (fKind == kKindMapped) return fRawView.GetByteSize();
    return 0;
}

uint64_t WKProvider::ReadableDecodedFrames() const {
    // The end of a load stores state 3 before it clears the frames loaded: a count read as 0
    // here is followed by state 3 below, so a finished sound never reads as silent.
    uint64_t readable = fFramesLoaded.load(std::memory_order_acquire);
    if (GetLoadState() == kLoadDone) {
        readable = GetError() == kErrorNone ? FrameCount() : 0;
    }
    return std::min(readable, FrameCount());
}

// Copies the frames from `start` on, with silence where the buffer lies outside the sound or the
// samples are not loaded yet. Take 512 frames from start 800 of a decoded sound of 1000 with 900
// readable: 0–99 are copied, 100–511 are zeroed, and *copied is 200, since frames still to load
// count as copied. It returns false when no frame of the sound falls into the buffer.
template <typename T>
bool WKProvider::CopySampleBuffer(WTSampleBuffer<T>& dst, uint32_t dstChannel, uint32_t srcChannel,
                                  int64_t start, bool zeroOnFailure, uint64_t* copied) const {
    const uint32_t state = GetLoadState();
    if (state == kLoadToDo || (dstChannel != kAllChannels && dstChannel >= dst.ChannelCount()) ||
        (srcChannel != kAllChannels && srcChannel >= fFileInfo.channelCount)) {
        if (zeroOnFailure) ZeroFrames(dst, 0, dst.FrameCount());
        return false;
    }
    const uint64_t length = dst.FrameCount();
    const CopySpan span = SpanInSound(start, length, FrameCount());
    const uint64_t n = span.count;
    // Clears the parts before and after the sound. With n = 0 nothing is cleared here, so without
    // zeroOnFailure the buffer keeps its contents.
    if (n > 0 && n < length) {
        ZeroFrames(dst, 0, span.offset);
        ZeroFrames(dst, span.offset + n, length - span.offset - n);
    }
    bool ok = false;
    if (n > 0) {
        if (fKind == kKindDecoded) {
            const uint64_t readable = ReadableDecodedFrames();
            // Compared first because the unsigned difference would wrap when the span begins
            // beyond the loaded frames.
            const uint64_t m = readable > span.source ? std::min(n, readable - span.source) : 0;
            ok = true;
            if (m > 0) {
                ok = dst.CopyCast(fSamples, WKSampleRange{dstChannel, span.offset, m},
                                  WKSampleRange{srcChannel, span.source, m});
            }
            if (ok && m < n) ZeroFrames(dst, span.offset + m, n - m);
        } else if (fKind == kKindMapped) {
            // A file cut under its mapping reads as zeros: those are not the sound's frames.
            ok =
                dst.CopyCastDeinterleavePCMData(fRawView, WKSampleRange{dstChannel, span.offset, n},
                                                WKSampleRange{srcChannel, span.source, n}) &&
                !MappingCutSeen();
        }
    }
    // Also wipes what a failed copy may have written in part.
    if (!ok && zeroOnFailure) ZeroFrames(dst, 0, length);
    if (copied != nullptr) *copied = ok ? n : 0;
    return ok;
}

// *ioFrames gives the frames wanted and receives the frames delivered; the rest of dst is zeroed
// up to the number wanted. Unlike CopySampleBuffer, it takes a start exactly at the end of the
// sound as a success with 0 frames. A null dst fails with 0.
template <typename T>
bool WKProvider::CopyRawInterleavedSampleBuffer(T* dst, uint32_t* ioFrames, uint64_t start) const {
    const uint64_t requested = *ioFrames;
    const uint32_t channels = fFileInfo.channelCount;
    const uint64_t frames = FrameCount();
    bool ok = false;
    uint64_t n = 0;
    if (dst != nullptr && GetLoadState() != kLoadToDo && start <= frames) {
        n = std::min(requested, frames - start);
        if (n == 0) {
            ok = true;
        } else if (fKind == kKindDecoded) {
            const uint64_t readable = ReadableDecodedFrames();
            const uint64_t m = readable > start ? std::min(n, readable - start) : 0;
            // The samples lie apart by channel, so each channel is written into its own place in
            // the interleaved frames.
            for (uint32_t c = 0; c < channels && m > 0; ++c) {
                WKSig::CopyCastInterleave(dst, fSamples.SamplePtrConst(c, start), c, channels, m);
            }
            std::fill(dst + m * channels, dst + n * channels, T(0));
            ok = true;
        } else if (fKind == kKindMapped) {
            // Both sides are interleaved in the same channel order, so the frames are converted as
            // one run of n · channels samples.
            ok = WKSig::CopyCastInterleavePCMData(dst, fRawView.FramePtrConst(start),
                                                  fRawView.GetEncoding(), 0, 1, n * channels) &&
                 !MappingCutSeen();
        }
    }
    // With n at 0 the fill below clears the whole destination, so a failed copy leaves no partial
    // sound.
    if (!ok) n = 0;
    if (dst != nullptr) std::fill(dst + n * channels, dst + requested * channels, T(0));
    *ioFrames = static_cast<uint32_t>(n);
    return ok;
}

// The template bodies are in this source file, so other files can link only against the sample
// types instantiated here.
template bool WKProvider::CopySampleBuffer(WTSampleBuffer<float>&, uint32_t, uint32_t, int64_t,
                                           bool, uint64_t*) const;
template bool WKProvider::CopySampleBuffer(WTSampleBuffer<double>&, uint32_t, uint32_t, int64_t,
                                           bool, uint64_t*) const;
template bool WKProvider::CopyRawInterleavedSampleBuffer(float*, uint32_t*, uint64_t) const;
template bool WKProvider::CopyRawInterleavedSampleBuffer(double*, uint32_t*, uint64_t) const;

// Has to run again whenever the name or the description changes, since the texts are kept and not
// built on request. An unreadable "kick.wav" shows as "kick.wav / (Unknown Format)".
void WKProvider::LowBuildStatusStrings() {
    // There is no translation table: the texts are shown as written.
    if (fFileInfo.valid) {
        fFormatString = fFileInfo.GetShortInfoString();
    } else if (!fName.IsEmpty()) {
        fFormatString = "(Unknown Format)";
    } else {
        fFormatString.Clear();
    }
    char duration[64];
    strSetasDuration(duration, fFileInfo.duration, -1);
    fNameDurationString = fName;
    // An empty duration text leaves the name without brackets.
    if (duration[0] != 0) fNameDurationString.Appendf(" (%s)", duration);
    fNameFormatString = fName;
    if (!fFormatString.IsEmpty()) fNameFormatString.Appendf(" / %s", fFormatString.c_str());
}

// Each level adds to the one below: the path from 1, the format details from 2.
void WKProvider::LogInfo(uint32_t level) const {
    ZKLog("| ID:       %04u\n", fID);
    ZKLog("| Data:     \"%s\" %s\n", fName.c_str(), fFormatString.c_str());
    if (level >= 1) ZKLog("| File:     \"%s\"\n", fPath.c_str());
    if (level >= 2) {
        ZKString format;
        format.Appendf("[%s]  PCM:[%s]  Pos:%d", WKAudioFormatToZKString(fFileInfo.format).c_str(),
                       WKAudioPCMInfoToZKString(fFileInfo.pcmInfo, false).c_str(),
                       static_cast<int>(fFileInfo.dataPosition));
        if (fKind == kKindMapped) format += "  (Mapped)";
        ZKLog("| Format:   %s\n", format.c_str());
    }
    ZKLog("+%s+\n", std::string(82, '-').c_str());
}

// The name is optional. An index above 7 gives black and clears the name, so no earlier text is
// left in it.
ZGColor WKProviderGetUIDataColor(uint32_t index, ZKString* name) {
    struct Entry {
        ZGColor color;
        const char* name;
    };
    static constexpr Entry kColors[8] = {
        {{128, 0, 0, 255}, "Red"},      {{0, 128, 0, 255}, "Green"},
        {{0, 0, 128, 255}, "Blue"},     {{128, 128, 0, 255}, "Yellow"},
        {{128, 0, 128, 255}, "Purple"}, {{0, 128, 128, 255}, "Cyan"},
        {{64, 0, 128, 255}, "Violet"},  {{128, 64, 0, 255}, "Brown"},
    };
    if (index > 7) {
        if (name != nullptr) name->Clear();
        return kZGColorBlack;
    }
    // There is no translation table: the names are shown as written.
    if (name != nullptr) *name = kColors[index].name;
    return kColors[index].color;
}
