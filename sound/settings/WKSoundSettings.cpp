#include "sound/settings/WKSoundSettings.h"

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
