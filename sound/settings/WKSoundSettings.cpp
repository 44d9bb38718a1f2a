#include "sound/settings/WKSoundSettings.h"

// The audio thread reads these members: they must never take a lock.
static_assert(std::atomic<double>::is_always_lock_free &&
              std::atomic<uint32_t>::is_always_lock_free);

WKSoundSettings WKSoundSettings::sShared;

void WKSoundSettings::SetProvider(const Provider& values) {
    fPreferSysReader.store(values.preferSysReader, std::memory_order_relaxed);
    fUseMemoryMapping.store(values.useMemoryMapping, std::memory_order_relaxed);
    fSimultaneousLoad.store(values.simultaneousLoad, std::memory_order_relaxed);
    fSoundMaxSizeMB.store(values.soundMaxSizeMB, std::memory_order_relaxed);
    fReadBlockSizeMB.store(values.readBlockSizeMB, std::memory_order_relaxed);
}

WKSoundSettings::Provider WKSoundSettings::GetProvider() const {
    Provider values;
    values.preferSysReader = PreferSysReader();
    values.useMemoryMapping = UseMemoryMapping();
    values.simultaneousLoad = SimultaneousLoad();
    values.soundMaxSizeMB = SoundMaxSizeMB();
    values.readBlockSizeMB = ReadBlockSizeMB();
    return values;
}

void WKSoundSettings::SetPlayer(const Player& values) {
    fScratchAlgoMode.store(values.scratchAlgoMode, std::memory_order_relaxed);
    fScratchSmoothness.store(values.scratchSmoothness, std::memory_order_relaxed);
    fScratchAutoStopDelay.store(values.scratchAutoStopDelay, std::memory_order_relaxed);
}

WKSoundSettings::Player WKSoundSettings::GetPlayer() const {
    Player values;
    values.scratchAlgoMode = ScratchAlgoMode();
    values.scratchSmoothness = ScratchSmoothness();
    values.scratchAutoStopDelay = ScratchAutoStopDelay();
    return values;
}

void WKSoundSettings::SetEngine(const Engine& values) {
    fBornFadeDuration.store(values.bornFadeDuration, std::memory_order_relaxed);
    fZoneFadeDuration.store(values.zoneFadeDuration, std::memory_order_relaxed);
}

WKSoundSettings::Engine WKSoundSettings::GetEngine() const {
    Engine values;
    values.bornFadeDuration = BornFadeDuration();
    values.zoneFadeDuration = ZoneFadeDuration();
    return values;
}
