#pragma once

#include <cstdint>
#include <string>

#include "sound/settings/WKSoundSettings.h"

// The sound settings as a test sets them, restored when the object ends.
class ProviderSettings {
public:
    ProviderSettings()
        : fSaved(WKSoundSettings::sShared.GetProvider()),
          fVerbose(WKSoundSettings::sShared.VerboseLevel()),
          fRealTime(WKSoundSettings::sShared.RealTime()) {}
    ~ProviderSettings() {
        WKSoundSettings::sShared.SetProvider(fSaved);
        WKSoundSettings::sShared.SetVerboseLevel(fVerbose);
        WKSoundSettings::sShared.SetRealTime(fRealTime);
    }
    ProviderSettings(const ProviderSettings&) = delete;
    ProviderSettings& operator=(const ProviderSettings&) = delete;

    ProviderSettings& Mapping(bool on) {
        return Set(&WKSoundSettings::Provider::useMemoryMapping, on);
    }
    ProviderSettings& BlockMB(uint32_t mb) {
        return Set(&WKSoundSettings::Provider::readBlockSizeMB, mb);
    }
    ProviderSettings& MaxMB(uint32_t mb) {
        return Set(&WKSoundSettings::Provider::soundMaxSizeMB, mb);
    }
    ProviderSettings& Simultaneous(uint32_t n) {
        return Set(&WKSoundSettings::Provider::simultaneousLoad, n);
    }

private:
    template <typename M, typename V>
    ProviderSettings& Set(M WKSoundSettings::Provider::*member, V value) {
        WKSoundSettings::Provider values = WKSoundSettings::sShared.GetProvider();
        values.*member = value;
        WKSoundSettings::sShared.SetProvider(values);
        return *this;
    }

    WKSoundSettings::Provider fSaved;
    uint32_t fVerbose;
    bool fRealTime;
};

// The canonical 44-byte header of a 16-bit PCM WAV of `frames` frames, followed by the data made
// sparse with ftruncate: a file of any length that costs no disk space. False on failure.
bool WriteSparseWav16(const std::string& path, uint32_t channels, uint64_t frames, uint32_t rate);

// Shortens (or lengthens) a file to size bytes.
bool CutFile(const std::string& path, uint64_t size);
// Copies the bytes of `from` over the file at `to` as cp does: `to` is truncated and written in
// place, the same file (inode) as before. False on failure.
bool CopyInPlace(const std::string& from, const std::string& to);

// Byte offset of the first sample of a canonical WAV that libsndfile wrote (16-bit PCM, ≤ 2
// channels).
inline constexpr uint64_t kCanonicalWavHeader = 44;
