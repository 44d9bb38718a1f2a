/*
 * Counts the users of the shared FFT tables so that the last release frees them, and clears the
 * bins of a packed spectrum outside a band.
 */
#include "sound/fft/WKSigFFT.h"

#include <cmath>

#include "sound/fft/WKFFTs.h"

namespace WKSig {

int32_t sFFTInitCount = 0;

int FFTPrepare(int32_t order) {
    const int result = fftInit(order);
    // Counted after a failure too, so each prepare is paired with one release.
    ++sFFTInitCount;
    return result;
}

void FFTRelease() {
    if (sFFTInitCount <= 0) return;
    if (--sFFTInitCount == 0) fftFree();
}

namespace {

// The bin of frequency f: 0 below 1 (NaN included), at most half.
uint64_t BandBin(double f, double nyquist, uint64_t half) {
    const double bin = std::floor(f / nyquist * static_cast<double>(half) + 0.5);
    // The negated test also catches NaN, which must not reach the cast.
    if (!(bin >= 1.0)) return 0;
    if (bin >= static_cast<double>(half)) return half;
    return static_cast<uint64_t>(bin);
}

}  // namespace

void FFTBandPass(double* data, int32_t order, double low, double high, double sampleRate) {
    if (data == nullptr || order < 2 || order > 62 || !(sampleRate > 0.0)) return;
    const uint64_t half = (uint64_t{1} << order) / 2;
    const double nyquist = sampleRate / 2.0;
    const uint64_t lowBin = BandBin(std::fmin(low, high), nyquist, half);
    const uint64_t highBin = BandBin(std::fmax(low, high), nyquist, half);
    if (lowBin == 0 && highBin == half) return;
    // Order 3 at 8000 Hz with 1000 to 2000 Hz gives bins 1 and 2: values 0, 1 and 4 to 7 are
    // cleared.
    for (uint64_t k = 0; k < 2 * lowBin; ++k) data[k] = 0.0;
    for (uint64_t k = 2 * highBin; k < 2 * half; ++k) data[k] = 0.0;
}

}  // namespace WKSig
