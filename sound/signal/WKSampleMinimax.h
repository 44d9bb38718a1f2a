#pragma once

#include <cstdint>

// A min/max summary of samples in 16-bit steps: a sample v is stored as −32767 when v ≤ −1,
// otherwise as the integer part of min(v, 1) × 32767; a NaN sample counts as 0.
struct WKSampleMinimax {
    int16_t min = 0;
    int16_t max = 0;

    // The packed form: the minimum in the low half, the maximum in the high half.
    uint32_t Packed() const {
        return static_cast<uint32_t>(static_cast<uint16_t>(min)) |
               (static_cast<uint32_t>(static_cast<uint16_t>(max)) << 16);
    }
};

// The summary of n samples (a single sample is both ends); all 0 for no samples.
WKSampleMinimax WKSampleMinimaxMakeWithSamples(const float* samples, uint32_t n);
WKSampleMinimax WKSampleMinimaxMakeWithSamples(const double* samples, uint32_t n);

// The smallest minimum and the largest maximum of n summaries; all 0 for none.
WKSampleMinimax WKSampleMinimaxMakeWithMinimaxs(const WKSampleMinimax* minimaxs, uint32_t n);
