#pragma once

#include <atomic>
#include <cstdint>

// The preference values that the sound engine reads, in one record of atomics (lock-free, so the
// audio thread reads them too). The sound engine never reads the application's preferences: the
// engine hands their values over here whenever it loads or changes them, so that a reader on any
// thread sees each value whole. Until then every member holds its documented default, so the sound
// code needs no engine to run.
class WKSoundSettings {
public:
    // The "Provider" group of the preferences, as one plain value for the hand-over.
    struct Provider {
        // The system reader is tried first (else last) for the extensions it lists.
        bool preferSysReader = true;
        bool useMemoryMapping = true;
        uint32_t simultaneousLoad = 3;
        uint32_t soundMaxSizeMB = 2000;
        uint32_t readBlockSizeMB = 8;
    };

    // The members of the "Player" group that the sound engine reads.
    struct Player {
        // 1: the scrubber that follows the target position; 2: the one that follows the speed.
        uint32_t scratchAlgoMode = 1;
        // 0 … 1.
        double scratchSmoothness = 0.8;
        // Seconds.
        double scratchAutoStopDelay = 0.04;
        // The loop flag of a new player.
        bool defaultLoopMode = false;
        // Seconds: a shorter play selection is widened to it.
        double minSelDuration = 0.001;
        // dB: the volume range; a volume at or below the minimum is silence.
        double volumeMin = -42.0;
        double volumeMax = 12.0;
        // The largest speed magnitude a user may set.
        double speedMax = 4.0;
        // Rewind and fast forward: the speed they grow to and their gain factor.
        double rwdFwdSpeed = 12.0;
        double rwdFwdGainAttenuation = 0.4;
        // Whether a new scrubber is active.
        bool scratchEnabled = true;
    };

    // The members of the "Engine" group that the sound engine reads, in seconds.
    struct Engine {
        // Start and stop fades, and the band-pass filter's cross-fade.
        double bornFadeDuration = 0.005;
        // The fade border of track zones.
        double zoneFadeDuration = 0.005;
        // The cross-fade at loop points.
        double spanFadeDuration = 0.005;
        // 0 … 2: the real-time resampler's quality is one more.
        uint32_t resamplingQuality = 2;
    };

    // The one record of the process.
    static WKSoundSettings sShared;

    // Stores every member of the group; each member is read on its own, so a reader may see some
    // members of a hand-over before others, never a torn value.
    void SetProvider(const Provider& values);
    // The members as they stand now.
    Provider GetProvider() const;

    bool PreferSysReader() const { return fPreferSysReader.load(std::memory_order_relaxed); }
    bool UseMemoryMapping() const { return fUseMemoryMapping.load(std::memory_order_relaxed); }
    uint32_t SimultaneousLoad() const { return fSimultaneousLoad.load(std::memory_order_relaxed); }
    uint32_t SoundMaxSizeMB() const { return fSoundMaxSizeMB.load(std::memory_order_relaxed); }
    uint32_t ReadBlockSizeMB() const { return fReadBlockSizeMB.load(std::memory_order_relaxed); }

    // "Internal.VerboseLevel" (default 1): from 2 on the sound providers log each step of their
    // loads.
    void SetVerboseLevel(uint32_t level) { fVerboseLevel.store(level, std::memory_order_relaxed); }
    uint32_t VerboseLevel() const { return fVerboseLevel.load(std::memory_order_relaxed); }
    // The engine's "RealTime" switch: sounds load on the provider manager's worker thread, paced
    // by idle passes; off, every load request loads at once on the calling thread. On by default,
    // as the program always runs it.
    void SetRealTime(bool on) { fRealTime.store(on, std::memory_order_relaxed); }
    bool RealTime() const { return fRealTime.load(std::memory_order_relaxed); }

    // The "Player" and "Engine" groups, handed over and read as the provider group.
    void SetPlayer(const Player& values);
    Player GetPlayer() const;
    void SetEngine(const Engine& values);
    Engine GetEngine() const;

    uint32_t ScratchAlgoMode() const { return fScratchAlgoMode.load(std::memory_order_relaxed); }
    double ScratchSmoothness() const { return fScratchSmoothness.load(std::memory_order_relaxed); }
    double ScratchAutoStopDelay() const {
        return fScratchAutoStopDelay.load(std::memory_order_relaxed);
    }
    double BornFadeDuration() const { return fBornFadeDuration.load(std::memory_order_relaxed); }
    double ZoneFadeDuration() const { return fZoneFadeDuration.load(std::memory_order_relaxed); }
    double SpanFadeDuration() const { return fSpanFadeDuration.load(std::memory_order_relaxed); }
    uint32_t ResamplingQuality() const {
        return fResamplingQuality.load(std::memory_order_relaxed);
    }

private:
    std::atomic<bool> fPreferSysReader{Provider{}.preferSysReader};
    std::atomic<bool> fUseMemoryMapping{Provider{}.useMemoryMapping};
    std::atomic<uint32_t> fSimultaneousLoad{Provider{}.simultaneousLoad};
    std::atomic<uint32_t> fSoundMaxSizeMB{Provider{}.soundMaxSizeMB};
    std::atomic<uint32_t> fReadBlockSizeMB{Provider{}.readBlockSizeMB};
    std::atomic<uint32_t> fVerboseLevel{1};
    std::atomic<bool> fRealTime{true};
    std::atomic<uint32_t> fScratchAlgoMode{Player{}.scratchAlgoMode};
    std::atomic<double> fScratchSmoothness{Player{}.scratchSmoothness};
    std::atomic<double> fScratchAutoStopDelay{Player{}.scratchAutoStopDelay};
    std::atomic<double> fBornFadeDuration{Engine{}.bornFadeDuration};
    std::atomic<double> fZoneFadeDuration{Engine{}.zoneFadeDuration};
    std::atomic<double> fSpanFadeDuration{Engine{}.spanFadeDuration};
    std::atomic<uint32_t> fResamplingQuality{Engine{}.resamplingQuality};
    std::atomic<bool> fDefaultLoopMode{Player{}.defaultLoopMode};
    std::atomic<double> fMinSelDuration{Player{}.minSelDuration};
    std::atomic<double> fVolumeMin{Player{}.volumeMin};
    std::atomic<double> fVolumeMax{Player{}.volumeMax};
    std::atomic<double> fSpeedMax{Player{}.speedMax};
    std::atomic<double> fRwdFwdSpeed{Player{}.rwdFwdSpeed};
    std::atomic<double> fRwdFwdGainAttenuation{Player{}.rwdFwdGainAttenuation};
    std::atomic<bool> fScratchEnabled{Player{}.scratchEnabled};
};
