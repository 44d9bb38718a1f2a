#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "graphics/geometry/ZGColor.h"
#include "kernel/files/ZKFileBytesDigest.h"
#include "kernel/files/ZKFileIdentity.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleInterleaved.h"
#include "sound/descriptions/WKAudioFileInfo.h"
#include "sound/providers/WKProviderID.h"
#include "sound/signal/WKSampleRawPCMData.h"

class ZKFile;
class WKSoundFileReader;

// One sound file's samples in memory, for playback, analysis and export. Kind 1 (decoded): a reader
// decodes the whole file into planar floats, block by block. Kind 2 (mapped): a raw PCM file is
// memory-mapped and converted when copied out; loading only pages the mapping in. Kind 0: the file
// could not be described (missing, or no reader accepts it).
//
// The provider manager owns providers and drives their loads: LowLoadStart and LowLoadEnd on the
// main thread, LowLoadNext on its worker. Each step claims the provider for its duration (an atomic
// flag taken by compare-exchange); a step that finds the claim taken changes nothing and returns
// −578. LoadSoundSync holds the claim across a whole load, so that a load on an analysis thread and
// the manager's never start, step or end one provider together, and each claim hands over what the
// previous step wrote. The load state, the frames loaded and the error are atomics published with
// release and read with acquire: copies may run on any thread while a kind-1 load fills the
// samples, and read only the frames already published (the rest as silence).
//
// Reinit, LowLoadStart, LowLoadEnd and the destructor run on the main thread, never while another
// thread copies from a provider that holds an error or is re-described: the manager pauses its
// worker around them, waits for or passes over the calls of other threads (EnterCall), and the
// audio thread is kept out through the audio gate (WKAudioGate).
//
// The load also digests the file's bytes (ZKFileBytesDigest), a block beside each block of
// samples, so that a file that shows another date or inode number later can be told to hold the
// same bytes (LookOnDisk) without anything read again in the meantime.
class WKProvider {
public:
    enum Kind : uint32_t { kKindNone = 0, kKindDecoded = 1, kKindMapped = 2 };
    enum LoadState : uint32_t { kLoadToDo = 0, kLoadLoading = 1, kLoadRead = 2, kLoadDone = 3 };
    enum Error : uint32_t { kErrorNone = 0, kErrorLost = 1, kErrorFailed = 2 };
    // As a channel argument of the copies: every channel.
    static constexpr uint32_t kAllChannels = 0xFFFFFFFF;
    // Consecutive empty loading steps after which a sound counts as loaded, its tail silent.
    static constexpr uint32_t kMaxEmptyReads = 11;
    // The sample buffers hold at most 64 channels, and a channel block below 2^32 bytes of floats.
    static constexpr uint32_t kMaxChannels = 64;
    static constexpr uint64_t kMaxDecodedFrames = uint64_t{1} << 30;
    // "Provider.ReadBlockSizeMB" is used within these bounds: a block of 0 bytes never progresses,
    // and the staging buffer of 4096 MB and more would not fit one buffer.
    static constexpr uint32_t kMinBlockSizeMB = 1;
    static constexpr uint32_t kMaxBlockSizeMB = 4095;

    // Takes the next identifier (identifiers are never reused within a run) and describes the file
    // (Reinit, whose status is not reported); the list colour follows the identifier.
    explicit WKProvider(const ZKFilePath& path);
    ~WKProvider();
    WKProvider(const WKProvider&) = delete;
    WKProvider& operator=(const WKProvider&) = delete;

    // Releases everything, points the provider at the file and describes it: 0 with load state 0
    // (kind 2 when memory mapping is on and the file's samples are raw PCM at a known position,
    // else kind 1), or −576 (missing: error 1) / −575 (unreadable: error 2), logged, with kind 0
    // and load state 3. The file's identity is taken before it is read, so that a change made
    // while it is read counts as a change.
    int Reinit(const ZKFilePath& path);
    // Whether the file at the path is no longer the one last described: rewritten, replaced,
    // removed, or there again after it was missing.
    bool FileChangedSinceDescribed() const;
    // Raised by every description: what a player took from one (the duration) is renewed when it
    // moved.
    uint32_t GetDescriptionStamp() const { return fDescriptionStamp; }

    // What LookOnDisk finds.
    enum DiskState : uint32_t { kDiskUnchanged = 0, kDiskSameBytes = 1, kDiskChanged = 2 };
    // Main thread. The file at the path against the one described, *now (when given) receiving
    // its identity: unchanged when it has the identity taken then (one look at the file system)
    // and no copy found its mapping cut; the same bytes when only its identity moved (a new date
    // or inode number) and, of the same size, it gives the digest that the load took (the file is
    // read whole for that); changed otherwise: rewritten, replaced, cut, removed, there again,
    // and whenever the load's digest is not known (the load has not read the file whole yet, or
    // the file changed while it read it).
    DiskState LookOnDisk(ZKFileIdentity* now = nullptr) const;
    // Main thread: takes the identity of a file that LookOnDisk found to hold the same bytes, so
    // that the next look is a cheap one again.
    void TakeIdentity(const ZKFileIdentity& identity) { fIdentity = identity; }
    // Whether a copy (on any thread, the audio thread included) found the mapped file cut since
    // the samples were set up: what it copied was not the sound. Cleared when the samples are
    // released.
    bool HasFailedRead() const { return fReadFailed.load(std::memory_order_acquire); }
    // Whether the load has digested the file whole, the file unchanged meanwhile.
    bool IsDigestKnown() const { return fDigestKnown.load(std::memory_order_acquire); }

    // Loads the whole sound on the calling thread: 0 when the state was not 0, another thread was
    // loading it, or the load ended; else the failing status.
    int LoadSoundSync();
    // The loading steps (see the class comment). Start: −578 unless state 0 with a valid
    // description; −574 above 64 channels, for a kind-1 sound beyond "Provider.SoundMaxSizeMB" or
    // of 2^30 frames or more; −573 when a buffer cannot be allocated; −579 when no reader opens
    // the file or its mapping cannot be set up; a failure ends in state 3 with an error. A mapped
    // file shorter than described keeps the frames it holds (warning 505). Next: one block, −578
    // unless state 1; a reader's failure, or −890 (logged) for a mapped file that another program
    // cut under the mapping, ends the load (state 2, error 2). Each step also digests a block of
    // the file's bytes: state 2 comes once both the samples and the digest are read. End: state
    // 2 → 3, keeping only the samples or the mapping when there is no error.
    int LowLoadStart();
    int LowLoadNext();
    void LowLoadEnd();

    // Rebuilds the three status texts.
    void LowBuildStatusStrings();

    // Frames loaded in state 1; the frame count in states 2 and 3 without error; otherwise 0.
    uint64_t LoadingFrameCount() const;
    // The same as a fraction of the frame count.
    double LoadingProgress() const;
    // Kind 2: no error and loading started; kind 1: no error and done; kind 0: false.
    bool IsSoundDataCompletelyAvailable() const;
    // Kind 1: the bytes of the samples; kind 2: the byte size of the mapped samples; kind 0: 0.
    uint64_t GetUsedMemory() const;

    // Copies the sound's frames [start, start + destination frames) into dst from channel
    // srcChannel into dstChannel (kAllChannels on both sides: all channels); the destination frames
    // outside the sound are zeroed. False when nothing was copied (state 0, a channel out of range,
    // a span outside the sound, a mapped file cut by another program, which HasFailedRead tells
    // from then on): then dst is zeroed when zeroOnFailure, and *copied (when given) is 0, or left
    // alone for the first two reasons. Frames a kind-1 load has not reached read as zeros.
    // Allocates nothing, locks nothing.
    template <typename T>
    bool CopySampleBuffer(WTSampleBuffer<T>& dst, uint32_t dstChannel, uint32_t srcChannel,
                          int64_t start, bool zeroOnFailure, uint64_t* copied = nullptr) const;
    // Fills dst with *ioFrames interleaved frames from frame start: *ioFrames becomes the frames
    // copied (up to the sound's end), the values after them up to the requested count are zeroed.
    // False (all requested values zeroed, *ioFrames 0) in state 0, for a start beyond the end, or
    // when a mapped file was cut by another program (HasFailedRead tells it from then on).
    template <typename T>
    bool CopyRawInterleavedSampleBuffer(T* dst, uint32_t* ioFrames, uint64_t start) const;

    // Logs the provider's block of the manager's report.
    void LogInfo(uint32_t level) const;

    // Holds keep a provider from the manager's purges while the player, a zone or an analysis
    // points to it. Any thread.
    void Hold() { fHoldCount.fetch_add(1, std::memory_order_relaxed); }
    void Unhold();
    bool IsHeld() const { return fHoldCount.load(std::memory_order_relaxed) > 0; }

    // Calls: a thread other than the main one uses the provider outside the manager's exclusion
    // for the length of one call (WKProviderMgr::EnterProviderByID). While a call is in progress
    // the manager neither re-describes nor deletes the provider (it waits for the call to leave)
    // and neither starts nor ends its load (it passes it over until a later idle pass). Any
    // thread.
    void EnterCall() { fCallCount.fetch_add(1, std::memory_order_acq_rel); }
    void LeaveCall() { fCallCount.fetch_sub(1, std::memory_order_acq_rel); }
    bool IsInCall() const { return fCallCount.load(std::memory_order_acquire) > 0; }
    // Held by more than the calls in progress: a player or a zone points to it, so the manager
    // must not delete it (a call only makes it wait). The calls are read first: a call ends by
    // letting go of its hold before it leaves, and none starts under the manager's exclusion, so
    // a call ending meanwhile never reads as a hold of its own.
    bool IsHeldOutsideCalls() const {
        const uint32_t calls = fCallCount.load(std::memory_order_acquire);
        return fHoldCount.load(std::memory_order_acquire) > calls;
    }

    WKProviderID GetID() const { return fID; }
    uint32_t GetKind() const { return fKind; }
    const ZKString& GetReaderName() const { return fReaderName; }
    const ZKFilePath& GetFilePath() const { return fPath; }
    const ZKString& GetName() const { return fName; }
    const WKAudioFileInfo& GetFileInfo() const { return fFileInfo; }
    // The stream description a document recorded, used where the file's own is invalid.
    const WKAudioInfo& GetSavedInfo() const { return fSavedInfo; }
    void SetSavedInfo(const WKAudioInfo& info) { fSavedInfo = info; }
    // The file's stream description when valid, else the saved one.
    const WKAudioInfo& GetBestInfo() const;
    uint32_t GetLoadState() const { return fLoadState.load(std::memory_order_acquire); }
    uint32_t GetError() const { return fError.load(std::memory_order_acquire); }
    const ZKString& GetFormatString() const { return fFormatString; }
    const ZKString& GetNameAndDurationString() const { return fNameDurationString; }
    const ZKString& GetNameAndFormatString() const { return fNameFormatString; }
    const ZGColor& GetColor() const { return fColor; }

private:
    // The one place that frees what a load holds. Reinit, the end of a load, a failed start and
    // the destructor all release through it, and Reinit re-describes only after it (with the gate
    // still closed): so the wait for the audio thread, which may still copy from the provider,
    // goes here, once, through the audio gate.
    void LowFreeMemory(bool keepSamples);

    // The steps without the claim, for callers that hold it.
    int DoLoadStart();
    int DoLoadNext();
    void DoLoadEnd();
    int FailLoadStart(int status);
    bool TryClaim() const;
    void Unclaim() const;
    // One block of the load's digest while it runs; once the file is read whole, the digest is
    // known when the file still has the identity described.
    void StepDigest();
    // Ends the reading of a load (state 2) once its digest is read too.
    void EndReadingOnceDigested();
    // After a copy from the mapping: whether the file was cut under it (then marked as a failed
    // read). No lock, no allocation: the audio thread asks it.
    bool MappingCutSeen() const;
    uint64_t FrameCount() const { return fFileInfo.frameCount; }
    // Frames of a kind-1 sound that copies may read now.
    uint64_t ReadableDecodedFrames() const;

    WKProviderID fID;
    uint32_t fDescriptionStamp = 0;
    ZKFileIdentity fIdentity;
    // The load's digest of the file: read by the loading thread from the start of a load until
    // it ends; the value is published by fDigestKnown (release), and never changes after.
    std::unique_ptr<ZKFileBytesDigest> fDigester;
    uint64_t fDigestStepBytes = 0;
    uint64_t fDigest = 0;
    std::atomic<bool> fDigestKnown{false};
    mutable std::atomic<bool> fReadFailed{false};
    uint32_t fKind = kKindNone;
    ZKString fReaderName;
    ZKFilePath fPath;
    ZKString fName;
    WKAudioFileInfo fFileInfo;
    WKAudioInfo fSavedInfo;
    std::atomic<uint32_t> fLoadState{kLoadToDo};
    std::atomic<uint32_t> fError{kErrorNone};
    std::atomic<uint64_t> fFramesLoaded{0};
    uint64_t fBlockFrames = 0;
    uint32_t fEmptyReads = 0;
    WTSampleBuffer<float> fSamples;
    std::unique_ptr<WKSoundFileReader> fReader;
    WTSampleInterleaved<float> fStaging;
    std::unique_ptr<ZKFile> fMappedFile;
    // The start of the kind-2 mapping, whose cut state the reads of it check.
    const void* fMapBase = nullptr;
    WKSampleRawPCMData fRawView;
    WTSampleBuffer<float> fScratch;
    ZKString fFormatString;
    ZKString fNameDurationString;
    ZKString fNameFormatString;
    ZGColor fColor = kZGColorBlack;
    mutable std::atomic<bool> fClaimed{false};
    std::atomic<uint32_t> fHoldCount{0};
    std::atomic<uint32_t> fCallCount{0};
};

// The list colour of index 0 to 7 and its name when asked; opaque black and an empty name above 7.
ZGColor WKProviderGetUIDataColor(uint32_t index, ZKString* name = nullptr);
