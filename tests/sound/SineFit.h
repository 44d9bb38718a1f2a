#pragma once

#include <cmath>
#include <cstdint>

// The least-squares fit of one sinusoid to y[i] at the angles start + i·step (radians): its
// amplitude, and the power of what remains beside it relative to its own, in dB.
struct SineFit {
    double amplitude = 0;
    double residualDb = 0;
};

inline SineFit FitSine(const double* y, uint64_t n, double start, double step) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const double a = start + double(i) * step;
        const double s = std::sin(a), c = std::cos(a);
        ss += s * s, sc += s * c, cc += c * c, ys += y[i] * s, yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double fs = (ys * cc - yc * sc) / det, fc = (yc * ss - ys * sc) / det;
    double signal = 0, residual = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const double a = start + double(i) * step;
        const double fit = fs * std::sin(a) + fc * std::cos(a);
        signal += fit * fit;
        residual += (y[i] - fit) * (y[i] - fit);
    }
    return {std::hypot(fs, fc), 10 * std::log10(residual / signal)};
}
