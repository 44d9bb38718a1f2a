#pragma once

#include <cstdint>

// The signal kernels of the sound engine that work on packed spectra (see WKFFTs.h), and the
// count of the users of the shared FFT tables. Prepare and release run on the main thread only.
namespace WKSig {

// The users of the shared FFT tables: every FFTPrepare counts one, every FFTRelease one less.
extern int32_t sFFTInitCount;

// Builds the tables for 2^order points (fftInit) and counts one user, whatever the result; returns
// fftInit's result.
int FFTPrepare(int32_t order);
// Counts one user less (never below 0); the last one frees every table (fftFree).
void FFTRelease();

// Clears the bins of one packed spectrum of 2^order values that lie outside the band
// [min(low, high), max(low, high)] Hz at the rate: with half = 2^order / 2 each end becomes the bin
// floor(f / (rate/2) · half + 0.5), 0 below 1 (NaN included) and at most half; then the values
// before 2 · low bin and from 2 · high bin on are zeroed. Pair 0 holds DC and Nyquist, so any
// high-pass drops both. Nothing for a null spectrum, an order below 2 or a rate not above 0, nor
// when the bins are 0 and half (the whole band).
void FFTBandPass(double* data, int32_t order, double low, double high, double sampleRate);

}  // namespace WKSig
