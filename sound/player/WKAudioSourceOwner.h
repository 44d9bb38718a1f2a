#pragma once

#include <cstdint>

#include "kernel/files/ZKFilePath.h"

// The owner's flags the audio source reads: the same bits as the document's.
inline constexpr uint32_t kWKAudioOwnerNotRegistered = 0x01;  // private: the source logs nothing
inline constexpr uint32_t kWKAudioOwnerMixesAudio = 0x04;     // the sound is bound and played

// What the audio source needs of the document that owns it. The document outlives its source.
class WKAudioSourceOwner {
public:
    virtual ~WKAudioSourceOwner() = default;

    // The owner's identifier; copied once, when the source is made.
    virtual uint32_t AudioOwnerID() const = 0;
    // The owner's flags (kWKAudioOwner…), fixed for the owner's life; read once.
    virtual uint32_t AudioOwnerFlags() const = 0;
    // The sound file the owner names ("Sound.FilePath" of its preferences); empty for none.
    virtual ZKFilePath AudioOwnerSoundPath() const = 0;
};
