#pragma once

#include <cstdint>
#include <string>

#include "sound/player/WKAudioSource.h"

// An owner for audio sources in tests: a fixed identifier and flags, and a sound path the test
// may change between synchronisations.
class TestAudioOwner : public WKAudioSourceOwner {
public:
    TestAudioOwner(uint32_t id, uint32_t flags, const std::string& path = std::string())
        : fID(id), fFlags(flags), fPath(path) {}

    uint32_t AudioOwnerID() const override { return fID; }
    uint32_t AudioOwnerFlags() const override { return fFlags; }
    ZKFilePath AudioOwnerSoundPath() const override { return ZKFilePath(fPath.c_str()); }

    void SetSoundPath(const std::string& path) { fPath = path; }

private:
    uint32_t fID;
    uint32_t fFlags;
    std::string fPath;
};
