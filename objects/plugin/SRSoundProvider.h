#pragma once

#include <cstdint>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/SRAudioInfo.h"
#include "objects/plugin/ZKObjectsStatus.h"

// One sound for analysis code, by path: its description, its loading state, waiting until enough
// samples are loaded, and reading frames. Built on the kernel host table's eight sound entries
// only (gZKWrap), so a plug-in and the application use it alike; a missing table or entry answers
// as no provider. The application's entries may be called from any thread but the audio thread:
// an analysis keeps its SRSoundProvider on its own thread.
class SRSoundProvider {
public:
    // The sound's state as the state entry gives it: the provider's load state, or kStateError
    // when its file is missing or unreadable.
    static constexpr uint32_t kStateToLoad = 0;
    static constexpr uint32_t kStateLoading = 1;
    static constexpr uint32_t kStateRead = 2;
    static constexpr uint32_t kStateDone = 3;
    static constexpr uint32_t kStateError = 4;
    // While the sound loads, frames are ready only this far behind the frames loaded, so that the
    // reader never catches up with the loader.
    static constexpr uint64_t kReadyMarginFrames = 262144;
    // WaitBeforeReadFramesIfNecessary asks this many times, sleeping after each answer that is not
    // ready: about five seconds in all.
    static constexpr uint32_t kWaitTries = 50;
    static constexpr double kWaitSleepMicroSec = 100000.0;

    // No provider and a cleared description, the display name and status texts "No Sound" (the
    // "Application" locale domain), then OpenProvider(path).
    explicit SRSoundProvider(const ZKFilePath& path);
    // Leaves the provider registered.
    ~SRSoundProvider() = default;
    SRSoundProvider(const SRSoundProvider&) = delete;
    SRSoundProvider& operator=(const SRSoundProvider&) = delete;

    // Nothing for the current path (so an empty path keeps "No Sound"). Otherwise registers the
    // path: with a provider, takes its description, path and status texts, the short and display
    // names becoming the path's short file name; without one, no identifier, a cleared
    // description, the given path and every name and text the short file name.
    void OpenProvider(const ZKFilePath& path);
    // Does nothing: the provider stays registered for other users.
    void CloseProvider() {}

    // The file's description without registering a provider (cleared when unreadable).
    static SRAudioInfo ReadSoundInfo(const ZKFilePath& path);

    // Loads the whole sound on this thread: the provider's status; without a provider
    // kSRErrSoundNotOpened, logged.
    int LoadSoundSync();
    // The fingerprint of the sound file (16 hexadecimal digits), empty without a provider.
    ZKString GetSoundFileChecksumUUID() const;

    // kStateToLoad without a provider or when it was released; kStateError when its file is
    // missing or unreadable; else its load state.
    uint32_t LoadingState() const;
    uint64_t LoadingFrameCount() const;
    double LoadingProgress() const;
    // A provider is set, still registered, and its file is not in error.
    bool IsOpened() const;
    // 0 when opened, else kSRErrSoundNotOpened, logged.
    int CheckIfOpened() const;

    // Whether frameCount frames from firstFrame can be read now: not ready in state 0; while
    // loading, ready when they end more than kReadyMarginFrames before the frames loaded; ready
    // once read. kSRErrSoundNotOpened (not logged, *ready false) without a provider, for a
    // released one or a file in error.
    int IsReadyForReadFrames(bool* ready, uint32_t frameCount, uint64_t firstFrame) const;
    // Asks for readiness up to kWaitTries times, sleeping kWaitSleepMicroSec after each answer
    // that is not ready: 0 once ready, the readiness error at once, else kSRErrSoundTimeOut,
    // logged.
    int WaitBeforeReadFramesIfNecessary(uint32_t frameCount, uint64_t firstFrame) const;
    // Copies *frameCount interleaved frames from firstFrame (*frameCount becomes the frames
    // copied): 0; kSRErrSoundNotOpened without a provider, kSRErrSoundCantRead when nothing could
    // be copied (both logged).
    int ReadFramesAsFloat32(float* destination, uint32_t* frameCount, uint64_t firstFrame) const;
    int ReadFramesAsFloat64(double* destination, uint32_t* frameCount, uint64_t firstFrame) const;

    unsigned int GetProviderID() const { return fID; }
    const SRAudioInfo& GetAudioInfo() const { return fInfo; }
    const ZKFilePath& GetPath() const { return fPath; }
    const ZKString& GetShortName() const { return fShortName; }
    const ZKString& GetDisplayName() const { return fDisplayName; }
    const ZKString& GetStatusText(unsigned int index) const { return fStatus[index % 3]; }

    // A copy entry of the host table.
    template <typename T>
    using CopyEntry = int (*)(unsigned int, T*, unsigned int*, unsigned long long);

    // The sleep of the wait; a test replaces it to count the waits without spending them. Null
    // restores ZKSys::SleepMicroSec.
    static void SetWaitSleep(void (*sleep)(double microseconds));

private:
    // The state entry's answer: status 0 with the outputs, or kSRErrNoProvider with zeros.
    struct StateAnswer {
        int status = kSRErrNoProvider;
        uint32_t state = kStateToLoad;
        uint64_t frames = 0;
        double progress = 0.0;
    };
    StateAnswer AskState() const;
    int NotOpened() const;
    template <typename T>
    int ReadFrames(CopyEntry<T> entry, T* destination, uint32_t* frameCount,
                   uint64_t firstFrame) const;

    unsigned int fID = 0;
    SRAudioInfo fInfo;
    ZKFilePath fPath;
    ZKString fShortName;
    ZKString fDisplayName;
    ZKString fStatus[3];
};
