#pragma once

#include <cstdint>

// The FFTs library: in-place real transforms of 2^order doubles over shared tables. The spectrum
// is packed into the frame's own N values as [Re0, Re(N/2), Re1, Im1, Re2, Im2, …, Re(N/2 − 1),
// Im(N/2 − 1)], bin k standing for k/N of the sample rate with the sign convention
// X_k = Σ x_j·e^(−2πi·jk/N). The forward transform is unscaled; the inverse scales by 1/N, so the
// inverse of the forward gives the frame back.
//
// Tables are built and freed on the main thread (under a lock, since the planner is shared with
// every other user of the process's FFTW); the transforms run on any thread without locking or
// allocating, on any array, aligned or not, while the tables of their order exist.

// The largest order whose tables can be built: 2^20 points.
inline constexpr int32_t kFFTOrderMax = 20;

// Builds the tables for transforms of 2^order points (1 ≤ order ≤ kFFTOrderMax) unless they
// exist. 0 on success, else kWKErrFFTSetup (an order out of range, or the planner failed), the
// tables of other orders untouched.
int fftInit(int32_t order);
// Frees the tables of every order. No transform may be running.
void fftFree();
// Whether the tables for 2^order points exist.
bool fftHasTables(int32_t order);

// Transforms `rows` consecutive frames of 2^order doubles in place, into the packed spectrum.
// Does nothing (false) without the order's tables, a null array or fewer than one row.
bool rffts(double* data, int32_t order, int32_t rows);
// The inverse: packed spectra back to frames, scaled by 1/N. The same refusals.
bool riffts(double* data, int32_t order, int32_t rows);
