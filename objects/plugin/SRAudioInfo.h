#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// The shape of a sound as analysis code sees it through the host table's sound entries. It crosses
// the plug-in boundary, so its layout is fixed (the static_asserts pin it). A plain value; every
// field is 0 when it is cleared or invalid.
struct SRAudioInfo {
    uint32_t valid = 0;  // 1 when the description is valid
    uint32_t channelCount = 0;
    uint64_t frameCount = 0;
    uint64_t sampleCount = 0;  // frames × channels
    double sampleRate = 0.0;   // frames per second
    double duration = 0.0;     // seconds: frames ÷ rate

    // Fills every field and returns true when the description is valid: channels above 0 and a
    // finite rate above 0 (a sample count beyond 64 bits is refused too, as it cannot be held).
    // Otherwise clears the record and returns false.
    bool Setup(uint32_t channels, uint64_t frames, double rate) {
        if (channels == 0 || !(rate > 0.0) || !std::isfinite(rate) ||
            frames > std::numeric_limits<uint64_t>::max() / channels) {
            Clear();
            return false;
        }
        valid = 1;
        channelCount = channels;
        frameCount = frames;
        sampleCount = frames * channels;
        sampleRate = rate;
        duration = static_cast<double>(frames) / rate;
        return true;
    }
    void Clear() { *this = SRAudioInfo{}; }
};
static_assert(offsetof(SRAudioInfo, valid) == 0);
static_assert(offsetof(SRAudioInfo, channelCount) == 4);
static_assert(offsetof(SRAudioInfo, frameCount) == 8);
static_assert(offsetof(SRAudioInfo, sampleCount) == 16);
static_assert(offsetof(SRAudioInfo, sampleRate) == 24);
static_assert(offsetof(SRAudioInfo, duration) == 32);
static_assert(sizeof(SRAudioInfo) == 40);
