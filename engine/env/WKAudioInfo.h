#pragma once

#include <cstdint>

// The description of a document's sound as the document engine gives it to the object model.
struct WKAudioInfo {
    // 1 when the sample rate is above 0 and there are channels.
    uint32_t valid = 0;
    uint32_t channelCount = 0;
    // Hz.
    double sampleRate = 0.0;
    // Seconds.
    double duration = 0.0;
};
