/*
 * Reduces samples to a minimum and maximum in 16-bit steps. Both sample overloads share one
 * template, which converts each sample before comparing; the third function merges finished
 * summaries, so blocks can be summarised separately and combined.
 */
#include "sound/signal/WKSampleMinimax.h"

namespace {

int16_t ToMinimaxStep(double v) {
    if (v != v) return 0;  // NaN: never converted
    // Also catches minus infinity, which must not reach the integer conversion.
    if (v <= -1.0) return -32767;
    // The cast truncates toward zero: 0.5 gives 16383 and −0.5 gives −16383.
    return static_cast<int16_t>((v < 1.0 ? v : 1.0) * 32767.0);
}

template <class T>
WKSampleMinimax MakeWithSamples(const T* samples, uint32_t n) {
    WKSampleMinimax result;
    if (samples == nullptr || n == 0) return result;
    // The step mapping is monotone, so the ends of the steps are the steps of the ends.
    result.min = result.max = ToMinimaxStep(samples[0]);
    for (uint32_t k = 1; k < n; ++k) {
        const int16_t v = ToMinimaxStep(samples[k]);
        if (v < result.min) result.min = v;
        if (v > result.max) result.max = v;
    }
    return result;
}

}  // namespace

WKSampleMinimax WKSampleMinimaxMakeWithSamples(const float* samples, uint32_t n) {
    return MakeWithSamples(samples, n);
}

WKSampleMinimax WKSampleMinimaxMakeWithSamples(const double* samples, uint32_t n) {
    return MakeWithSamples(samples, n);
}

WKSampleMinimax WKSampleMinimaxMakeWithMinimaxs(const WKSampleMinimax* minimaxs, uint32_t n) {
    WKSampleMinimax result;
    if (minimaxs == nullptr || n == 0) return result;
    // Starting from the first summary, not from zeros, keeps a minimum above 0: {3, 5} and {4, 9}
    // give {3, 9}.
    result = minimaxs[0];
    for (uint32_t k = 1; k < n; ++k) {
        if (minimaxs[k].min < result.min) result.min = minimaxs[k].min;
        if (minimaxs[k].max > result.max) result.max = minimaxs[k].max;
    }
    return result;
}
