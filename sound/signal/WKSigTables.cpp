/*
 * Builds the fade curve and the windowed-sinc tables and runs the fade, crossfade and resampling
 * loops that read them. InitTables has to run first: the loops test their pointers and counts, but
 * not whether the tables are built. A fade goes through ForEachFadeWeight, which turns positions
 * into entries of the curve in the sample's own type. A resampling call picks a sinc table by step
 * and quality, then ResampleT checks the span and sums one row of taps for each destination frame.
 */
#include "sound/signal/WKSigTables.h"

#include <cmath>

namespace WKSig {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A position on the fade curve: NaN counts as 0, never converted.
double ClampUnit(double x) {
    // The negated test is also true for NaN; with x <= 0.0 a NaN would fall through and come out
    // as 1.
    if (!(x > 0.0)) return 0.0;
    return x < 1.0 ? x : 1.0;
}

// Maps the sample type to the curve of the same precision, so the fade loops need no conversion of
// each weight.
template <class T>
const TableSinbranch<T>& FadeTable();
template <>
const TableSinbranch<double>& FadeTable<double>() {
    return kTableSinbranch64;
}
template <>
const TableSinbranch<float>& FadeTable<float>() {
    return kTableSinbranch32;
}

// Walks the fade weights of n samples and hands each to apply(k, w).
template <class T, class Apply>
void ForEachFadeWeight(uint64_t n, double from, double to, Apply apply) {
    constexpr int64_t kN = TableSinbranch<T>::kSteps;
    const T* table = FadeTable<T>().Data();
    // The 0.5 makes the floor below round to the nearest entry. With from 0, to 1 and n 4, pos is
    // 0.5 and inc 4096, so the entries are 0, 4096, 8192 and 12288. The end value is left to the
    // sample after the run, where a following fade can start.
    const double pos = ClampUnit(from) * kN + 0.5;
    const double inc = (ClampUnit(to) * kN + 0.5 - pos) / static_cast<double>(n);
    for (uint64_t k = 0; k < n; ++k) {
        // Computed from k rather than by adding inc repeatedly, so rounding errors do not build up
        // over a long fade.
        int64_t index = static_cast<int64_t>(std::floor(pos + static_cast<double>(k) * inc));
        if (index > kN) index = kN;  // rounding at the curve's end
        if (index < 0) index = 0;
        apply(k, table[index]);
    }
}

template <class T>
void ApplyFadeInT(T* p, uint64_t n, double from, double to) {
    if (p == nullptr || n == 0) return;
    ForEachFadeWeight<T>(n, from, to, [p](uint64_t k, T w) { p[k] = w * p[k]; });
}

template <class T>
void CopyAddWithXFadeT(T* d, const T* s, uint64_t n, double from, double to) {
    if (d == nullptr || s == nullptr || n == 0) return;
    ForEachFadeWeight<T>(n, from, to,
                         [d, s](uint64_t k, T w) { d[k] = (T(1) - w) * s[k] + w * d[k]; });
}

// |step|·n as a frame count, or false when it is not finite or does not fit 63 bits.
bool SpanFrames(uint64_t n, double step, uint64_t* frames) {
    const double span = std::ceil(std::fabs(step) * static_cast<double>(n));
    // Negated so that NaN, as from an infinite step with n = 0, is refused along with infinity.
    // The limit leaves room for the two borders added to the span later.
    if (!(span < 9.2233720368547758e18 - 2.0 * kResampleBorderFrames)) return false;
    *frames = static_cast<uint64_t>(span);
    return true;
}

template <class D>
void ResampleT(D* d, uint64_t n, const double* s, double step, double phase,
               const TableSincard<double>& table, bool interpolate) {
    if (d == nullptr || s == nullptr || n == 0) return;
    if (!(phase >= 0.0 && phase < 1.0)) return;
    uint64_t span = 0;
    // Only the success matters here: it bounds the positions so that the conversion to int64_t in
    // the loop cannot overflow.
    if (!SpanFrames(n, step, &span)) return;
    const int64_t z = table.GetZeroCrossings();
    const int32_t taps = table.GetTapCount();
    constexpr double kSteps = TableSincard<double>::kStepsPerCrossing;
    for (uint64_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * step + phase;
        // Floor, not truncation, because a negative step gives negative positions: x = −0.25 gives
        // m = −1 and f = 0.75, which keeps the row index in range.
        const double mf = std::floor(x);
        const int64_t m = static_cast<int64_t>(mf);
        const double f = x - mf;
        const double* src = s + (m - z + 1);
        double sum = 0.0;
        if (!interpolate) {
            // For f = 0 the row is 4096, which puts the table's centre on tap z − 1, that is on
            // frame m. For f = 0.25 it is 3072, so frame m is weighted by the entry 1024 steps
            // before the centre.
            const int32_t base = static_cast<int32_t>(std::floor((1.0 - f) * kSteps + 0.5));
            const double* w = table.PhaseRow(base);
            for (int32_t k = 0; k < taps; ++k) sum += w[k] * src[k];
        } else {
            const double o = (1.0 - f) * kSteps;
            const double t = std::floor(o);
            const double u = o - t;
            const double* w0 = table.PhaseRow(static_cast<int32_t>(t));
            // For f = 0, t is 4096 and this is row 4097, the reason for kStepsPerCrossing + 2
            // rows.
            const double* w1 = w0 + taps;  // the next row: entry t + 1 of each tap
            for (int32_t k = 0; k < taps; ++k) sum += ((1.0 - u) * w0[k] + u * w1[k]) * src[k];
        }
        d[i] = static_cast<D>(sum);
    }
}

}  // namespace

template <class T>
void TableSinbranch<T>::Init() const {
    if (this->mData) return;
    auto data = std::make_unique<T[]>(kSteps + 1);
    for (int32_t i = 0; i <= kSteps; ++i) {
        data[i] = static_cast<T>(std::sin(kPi * i / kSteps - kPi / 2) * 0.5 + 0.5);
    }
    // Both ends are set exactly, so that weight 0 or 1 does not depend on the rounding of the
    // sine.
    data[0] = T(0);
    data[kSteps] = T(1);
    this->mData = std::move(data);
}

template <class T>
void TableSincard<T>::Init() const {
    if (this->mData) return;
    const int64_t z = this->mUpper;
    const int64_t b = 2 * z * kStepsPerCrossing;
    auto data = std::make_unique<T[]>(b + 1);
    // c counts entries from the centre, so zt is π·c / 4096 and the sinc crosses zero at whole
    // source frames. The centre is set to 1 because the formula would divide 0 by 0 there.
    for (int64_t c = -b / 2; c <= b / 2; ++c) {
        const double theta = 2.0 * kPi * static_cast<double>(c) / static_cast<double>(b);
        const double zt = static_cast<double>(z) * theta;
        const double window = 0.42659 + 0.49656 * std::cos(theta) + 0.07685 * std::cos(2 * theta);
        data[c + b / 2] = static_cast<T>(c == 0 ? 1.0 : std::sin(zt) / zt * window);
    }
    const int32_t taps = GetTapCount();
    auto rows = std::make_unique<T[]>(int64_t(kPhaseRows) * taps);
    for (int32_t p = 0; p < kPhaseRows; ++p) {
        for (int32_t k = 0; k < taps; ++k) {
            rows[int64_t(p) * taps + k] = data[p + int64_t(k) * kStepsPerCrossing];
        }
    }
    // Stored only after both allocations succeeded: if one throws, mData is still null and Init
    // can run again.
    this->mData = std::move(data);
    mPhaseMajor = std::move(rows);
}

// Init is defined in this source file, so a table of another sample type needs its own line here.
template class TableSinbranch<double>;
template class TableSinbranch<float>;
template class TableSincard<double>;

const TableSinbranch<double> kTableSinbranch64;
const TableSinbranch<float> kTableSinbranch32;
const TableSincard<double> kTableSincardA64(8);
const TableSincard<double> kTableSincardB64(12);
const TableSincard<double> kTableSincardC64(16);
const TableSincard<double> kTableSincardD64(24);

// The tables have run-time constructors, so a call from a static initializer in another source
// file could come before they are constructed.
void InitTables() {
    kTableSinbranch64.Init();
    kTableSinbranch32.Init();
    if (kTableSincardA64.Data() == nullptr) {
        kTableSincardA64.Init();
        kTableSincardB64.Init();
        kTableSincardC64.Init();
        kTableSincardD64.Init();
    }
}

void ApplyFadeIn(float* p, uint64_t n, double from, double to) {
    ApplyFadeInT(p, n, from, to);
}
void ApplyFadeIn(double* p, uint64_t n, double from, double to) {
    ApplyFadeInT(p, n, from, to);
}
void CopyAddWithXFade(float* d, const float* s, uint64_t n, double from, double to) {
    CopyAddWithXFadeT(d, s, n, from, to);
}
void CopyAddWithXFade(double* d, const double* s, uint64_t n, double from, double to) {
    CopyAddWithXFadeT(d, s, n, from, to);
}

// The bounds are strict and grow with the quality group; 0, 3 and above 3 share kOther. A step of
// 0.3 takes Z = 8 at quality 1 but Z = 12 at quality 2, and normal speed takes Z = 8 at any
// quality.
const TableSincard<double>& CopyCastResample_ChooseTable(double step, uint32_t quality) {
    struct Bounds {
        double z24, z16, z12;
    };
    static constexpr Bounds kQuality1{0.01, 0.05, 0.25};
    static constexpr Bounds kQuality2{0.02, 0.1, 0.33};
    static constexpr Bounds kOther{0.05, 0.2, 0.5};
    const Bounds& b = quality == 1 ? kQuality1 : quality == 2 ? kQuality2 : kOther;
    const double a = std::fabs(step);
    if (a < b.z24) return kTableSincardD64;
    if (a < b.z16) return kTableSincardC64;
    if (a < b.z12) return kTableSincardB64;
    return kTableSincardA64;
}

void CopyCastResample_Shannon(float* d, uint64_t n, const double* s, double step, double phase,
                              uint32_t quality) {
    ResampleT(d, n, s, step, phase, CopyCastResample_ChooseTable(step, quality), quality >= 4);
}
void CopyCastResample_Shannon(double* d, uint64_t n, const double* s, double step, double phase,
                              uint32_t quality) {
    ResampleT(d, n, s, step, phase, CopyCastResample_ChooseTable(step, quality), quality >= 4);
}
void CopyCastResample_ShannonWithTable(double* d, uint64_t n, const double* s, double step,
                                       double phase, const TableSincard<double>& table,
                                       bool interpolate) {
    ResampleT(d, n, s, step, phase, table, interpolate);
}

bool CopyCastResample_ComputeSourceFrameCountNeeded(uint64_t n, double step, uint64_t* border,
                                                    uint64_t* body, uint64_t* total) {
    uint64_t span = 0;
    const bool ok = SpanFrames(n, step, &span);
    // For n = 1000 and step 1.5 this gives border 28, body 1500 and total 1556.
    if (border != nullptr) *border = ok ? kResampleBorderFrames : 0;
    if (body != nullptr) *body = ok ? span : 0;
    if (total != nullptr) *total = ok ? span + 2 * kResampleBorderFrames : 0;
    return ok;
}

}  // namespace WKSig
