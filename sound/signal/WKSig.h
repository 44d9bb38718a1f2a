#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernel/system/ZKSys.h"

// The sample arithmetic of the sound engine on plain contiguous arrays. Every kernel takes raw
// pointers and a 64-bit count, never allocates, never logs and never fails loudly: a null pointer
// or a zero count makes it do nothing, and a test return false. Arithmetic on float arrays is done
// in float (a double gain or tolerance is rounded to float first), on double arrays in double.
namespace WKSig {

// A gain within this distance of 0 counts as 0, of 1 as 1; the zero case is tested first.
inline constexpr double kGainEpsilon = 0.000001;

inline bool IsZeroGain(double g) {
    return std::fabs(g) <= kGainEpsilon;
}
inline bool IsUnityGain(double g) {
    return std::fabs(1.0 - g) <= kGainEpsilon;
}

template <class T>
void FillWithZeros(T* p, uint64_t n) {
    if (p == nullptr || n == 0) return;
    for (uint64_t k = 0; k < n; ++k) p[k] = T(0);
}

// In-place constant gain: zero fills zeros, unity leaves the samples bit for bit.
template <class T>
void ApplyGain(T* p, uint64_t n, double gain) {
    if (p == nullptr || n == 0) return;
    if (IsZeroGain(gain)) return FillWithZeros(p, n);
    if (IsUnityGain(gain)) return;
    const T g = static_cast<T>(gain);
    for (uint64_t k = 0; k < n; ++k) p[k] *= g;
}

// In-place linear ramp: sample k gets from + k·(to − from)/n, so `to` itself is not reached (it is
// the gain of the frame after the array). A ramp narrower than the gain epsilon is a constant gain.
template <class T>
void ApplyGain(T* p, uint64_t n, double from, double to) {
    if (std::fabs(to - from) <= kGainEpsilon) return ApplyGain(p, n, from);
    if (p == nullptr || n == 0) return;
    if (IsUnityGain(from) && IsUnityGain(to)) return;
    const T inc = static_cast<T>((to - from) / static_cast<double>(n));
    T g = static_cast<T>(from);
    for (uint64_t k = 0; k < n; ++k) {
        p[k] *= g;
        g += inc;
    }
}

// d = s × gain.
template <class T>
void CopyWithGain(T* d, const T* s, uint64_t n, double gain) {
    if (d == nullptr || n == 0) return;
    if (IsZeroGain(gain)) return FillWithZeros(d, n);
    if (s == nullptr) return;
    if (IsUnityGain(gain)) {
        if (d != s) std::memmove(d, s, n * sizeof(T));
        return;
    }
    const T g = static_cast<T>(gain);
    for (uint64_t k = 0; k < n; ++k) d[k] = s[k] * g;
}

// d += s × gain; a zero gain leaves d, a unity gain adds without multiplying.
template <class T>
void CopyAddWithGain(T* d, const T* s, uint64_t n, double gain) {
    if (d == nullptr || s == nullptr || n == 0) return;
    if (IsZeroGain(gain)) return;
    if (IsUnityGain(gain)) {
        for (uint64_t k = 0; k < n; ++k) d[k] += s[k];
        return;
    }
    const T g = static_cast<T>(gain);
    for (uint64_t k = 0; k < n; ++k) d[k] += s[k] * g;
}

// White noise of min(level, 1) from the process's seeded generator; a level that is not above the
// gain epsilon (NaN included) gives silence.
template <class T>
void FillWithNoise(T* p, uint64_t n, double level) {
    if (p == nullptr || n == 0) return;
    if (!(level > kGainEpsilon)) return FillWithZeros(p, n);
    const double l = level < 1.0 ? level : 1.0;
    for (uint64_t k = 0; k < n; ++k) {
        p[k] = static_cast<T>(l * 2.0 * (arh::_lowRandom(0.0, 0.0, 1.0, 1.0) - 0.5));
    }
}

// *out = the largest |s[k]|; 0 for no samples; nothing when out is null.
template <class T>
void GetMaxLevel(const T* s, uint64_t n, T* out) {
    if (out == nullptr) return;
    T peak = T(0);
    if (s != nullptr) {
        for (uint64_t k = 0; k < n; ++k) {
            const T a = std::fabs(s[k]);
            if (a > peak) peak = a;
        }
    }
    *out = peak;
}

// True when every sample lies within tol of 0 (tol 0: equals 0, −0 included); false for no samples
// or a tolerance that is not ≥ 0.
template <class T>
bool IsAlmostZero(const T* p, uint64_t n, double tolerance) {
    if (p == nullptr || n == 0 || !(tolerance >= 0.0)) return false;
    const T tol = static_cast<T>(tolerance);
    for (uint64_t k = 0; k < n; ++k) {
        if (!(p[k] >= -tol && p[k] <= tol)) return false;
    }
    return true;
}

// True when b − a lies within tol for every element; with tol 0 the arrays must be identical byte
// for byte (+0 and −0 differ).
template <class T>
bool IsAlmostEqual(const T* a, const T* b, uint64_t n, double tolerance) {
    if (a == nullptr || b == nullptr || n == 0 || !(tolerance >= 0.0)) return false;
    if (tolerance == 0.0) return std::memcmp(a, b, n * sizeof(T)) == 0;
    const T tol = static_cast<T>(tolerance);
    for (uint64_t k = 0; k < n; ++k) {
        const T diff = b[k] - a[k];
        if (!(diff >= -tol && diff <= tol)) return false;
    }
    return true;
}

// d[k] = s[k]: one block move (skipped when d = s) when the types agree.
template <class D, class S>
void CopyCastConsecutive(D* d, const S* s, uint64_t n) {
    if constexpr (std::is_same_v<D, S>) {
        if (d != s) std::memmove(d, s, n * sizeof(D));
    } else {
        for (uint64_t k = 0; k < n; ++k) d[k] = static_cast<D>(s[k]);
    }
}

// One planar channel into column `channel` of `channels`-wide interleaved frames:
// d[channel + k·channels] = s[k]. Nothing when channel ≥ channels.
template <class D, class S>
void CopyCastInterleave(D* d, const S* s, uint32_t channel, uint32_t channels, uint64_t n) {
    if (channel >= channels || d == nullptr || s == nullptr || n == 0) return;
    if (channels == 1) return CopyCastConsecutive(d, s, n);
    D* out = d + channel;
    for (uint64_t k = 0; k < n; ++k) out[k * channels] = static_cast<D>(s[k]);
}

// The mirror: d[k] = s[channel + k·channels].
template <class D, class S>
void CopyCastDeinterleave(D* d, const S* s, uint32_t channel, uint32_t channels, uint64_t n) {
    if (channel >= channels || d == nullptr || s == nullptr || n == 0) return;
    if (channels == 1) return CopyCastConsecutive(d, s, n);
    const S* in = s + channel;
    for (uint64_t k = 0; k < n; ++k) d[k] = static_cast<D>(in[k * channels]);
}

}  // namespace WKSig
