#pragma once

#include <cstdint>

class ZKFile;
class ZKValue;

// The shape of an audio stream: a sound, the audio device's block format, a real-time set-up.
// A plain value: copied freely, owns nothing. A valid description has channels and a finite rate
// above 0; an invalid one has every field 0.
struct WKAudioInfo {
    // 1 when the description is valid, else 0.
    uint32_t valid = 0;
    uint32_t channelCount = 0;
    // For the audio device: the block length in frames.
    uint64_t frameCount = 0;
    // frameCount × channelCount.
    uint64_t sampleCount = 0;
    // Hz.
    double sampleRate = 0.0;
    // Seconds: frameCount ÷ sampleRate.
    double duration = 0.0;

    // Fills every field and returns true when the description is valid: channels above 0, a rate
    // that is finite and above 0, and a sample count that fits 64 bits. Otherwise clears it and
    // returns false.
    bool Setup(uint32_t channels, uint64_t frames, double rate);
    // Every field 0.
    void Clear();

    // The file form, 20 bytes in the file's byte order: the channel count (u32), the frame count
    // (u64) and the rate (f64). Reading sets the description up from them: a read error clears
    // it and returns that error; values that give an invalid description clear it and return 0.
    int ReadFromFile(const ZKFile& file);
    // Writes the three fields; the first error code or 0.
    int WriteToFile(ZKFile& file) const;

    // The value form: a dictionary of "ChannelCount", "FrameCount" and "SampleRate". With `strict`
    // each key must hold its own type (the value getters run without conversion); otherwise
    // other types convert as the getters allow (a rate stored as an integer, a count as text).
    // A value that is no dictionary, an
    // empty one, or one where none of the keys reads, leaves the description as it is; otherwise
    // it is set up from the keys that read (a missing one counts as 0), which may clear it.
    // Always true.
    bool ReadFromValue(const ZKValue& value, bool strict);
    // Makes the value a dictionary with the three keys.
    void WriteToValue(ZKValue* value) const;

    friend bool operator==(const WKAudioInfo&, const WKAudioInfo&) = default;
};

inline constexpr WKAudioInfo kWKNullAudioInfo{};
