/*
 * Moves preference values between plain structs and one process-wide record of atomics. A setter
 * spreads its struct over the record's members and the matching getter gathers them again, so a
 * value crosses to another thread without a lock. The stores are relaxed and nothing here checks
 * or clamps a value, so range checks are left to the reading code.
 */
#include "sound/settings/WKSoundSettings.h"

// The audio thread reads these members: they must never take a lock.
static_assert(std::atomic<double>::is_always_lock_free &&
              std::atomic<uint32_t>::is_always_lock_free);

// Constant initializers fill the record before any dynamic initialization runs, so constructors of
// other static objects already find the defaults.
WKSoundSettings WKSoundSettings::sShared;

// Relaxed order is enough while no member announces that another is ready; a member used as such a
// flag would need release and acquire.
void WKSoundSettings::SetProvider(const Provider& values) {
    fPreferSysReader.store(values.preferSysReader, std::memory_order_relaxed);
    fUseMemoryMapping.store(values.useMemoryMapping, std::memory_order_relaxed);
    fSimultaneousLoad.store(values.simultaneousLoad, std::memory_order_relaxed);
    fSoundMaxSizeMB.store(values.soundMaxSizeMB, std::memory_order_relaxed);
    fReadBlockSizeMB.store(values.readBlockSizeMB, std::memory_order_relaxed);
}

// Reading a group, changing a field and setting it again is not one atomic step: of two threads
// doing so, one can undo the other's change.
WKSoundSettings::Provider WKSoundSettings::GetProvider() const {
    Provider values;
    values.preferSysReader = PreferSysReader();
    values.useMemoryMapping = UseMemoryMapping();
    values.simultaneousLoad = SimultaneousLoad();
    values.soundMaxSizeMB = SoundMaxSizeMB();
    values.readBlockSizeMB = ReadBlockSizeMB();
    return values;
}

// Replaces the whole group: passing a fresh Player with only volumeMax changed also puts speedMax
// back to 4.0. Start from GetPlayer to keep the rest.
void WKSoundSettings::SetPlayer(const Player& values) {
    fScratchAlgoMode.store(values.scratchAlgoMode, std::memory_order_relaxed);
    fScratchSmoothness.store(values.scratchSmoothness, std::memory_order_relaxed);
    fScratchAutoStopDelay.store(values.scratchAutoStopDelay, std::memory_order_relaxed);
    fDefaultLoopMode.store(values.defaultLoopMode, std::memory_order_relaxed);
    fMinSelDuration.store(values.minSelDuration, std::memory_order_relaxed);
    fVolumeMin.store(values.volumeMin, std::memory_order_relaxed);
    fVolumeMax.store(values.volumeMax, std::memory_order_relaxed);
    fSpeedMax.store(values.speedMax, std::memory_order_relaxed);
    fRwdFwdSpeed.store(values.rwdFwdSpeed, std::memory_order_relaxed);
    fRwdFwdGainAttenuation.store(values.rwdFwdGainAttenuation, std::memory_order_relaxed);
    fScratchEnabled.store(values.scratchEnabled, std::memory_order_relaxed);
}

WKSoundSettings::Player WKSoundSettings::GetPlayer() const {
    Player values;
    values.scratchAlgoMode = ScratchAlgoMode();
    values.scratchSmoothness = ScratchSmoothness();
    values.scratchAutoStopDelay = ScratchAutoStopDelay();
    // This member and those below have no accessor of their own, so other classes read them only
    // through this copy.
    values.defaultLoopMode = fDefaultLoopMode.load(std::memory_order_relaxed);
    values.minSelDuration = fMinSelDuration.load(std::memory_order_relaxed);
    values.volumeMin = fVolumeMin.load(std::memory_order_relaxed);
    values.volumeMax = fVolumeMax.load(std::memory_order_relaxed);
    values.speedMax = fSpeedMax.load(std::memory_order_relaxed);
    values.rwdFwdSpeed = fRwdFwdSpeed.load(std::memory_order_relaxed);
    values.rwdFwdGainAttenuation = fRwdFwdGainAttenuation.load(std::memory_order_relaxed);
    values.scratchEnabled = fScratchEnabled.load(std::memory_order_relaxed);
    return values;
}

void WKSoundSettings::SetEngine(const Engine& values) {
    // The band-pass filter loads this anew at each switch, so a change needs no new prepare: 0.005
    // s at 48000 Hz gives 240 frames, cut to the block length.
    fBornFadeDuration.store(values.bornFadeDuration, std::memory_order_relaxed);
    fZoneFadeDuration.store(values.zoneFadeDuration, std::memory_order_relaxed);
    fSpanFadeDuration.store(values.spanFadeDuration, std::memory_order_relaxed);
    fResamplingQuality.store(values.resamplingQuality, std::memory_order_relaxed);
}

WKSoundSettings::Engine WKSoundSettings::GetEngine() const {
    Engine values;
    values.bornFadeDuration = BornFadeDuration();
    values.zoneFadeDuration = ZoneFadeDuration();
    values.spanFadeDuration = fSpanFadeDuration.load(std::memory_order_relaxed);
    values.resamplingQuality = fResamplingQuality.load(std::memory_order_relaxed);
    return values;
}
