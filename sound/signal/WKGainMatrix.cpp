/*
 * Stores routing gains row by row and fills them with standard patterns. SetSize, FillWithCoeffs
 * and MakeProduct test a new shape with Fits before Reshape assigns it, so the assignment stays
 * within the room that Allocate reserved. Both Distribute methods first call MakeUsable, then zero
 * the matrix and write the routed gains over the zeros.
 */
#include "sound/signal/WKGainMatrix.h"

#include <cmath>

#include "sound/signal/WKSig.h"

namespace {

// The mono send to a pair: the decimal constant, not 1/√2.
constexpr double kPairGain = 0.707;

}  // namespace

WKGainMatrix::WKGainMatrix(uint32_t rows, uint32_t columns) {
    if (Allocate(rows, columns)) Reshape(rows, columns);
}

bool WKGainMatrix::Allocate(uint32_t rows, uint32_t columns) {
    // Multiplied in 64 bits, because 65536 × 65536 would wrap to 0 in 32 bits and pass the test.
    const uint64_t count = uint64_t(rows) * columns;
    if (count > 0xFFFFFFFFu) return false;
    mRows = rows;
    mColumns = columns;
    mCoefficients.clear();
    mCoefficients.reserve(count);
    return true;
}

bool WKGainMatrix::Fits(uint32_t rows, uint32_t columns) const {
    // Only the product counts, not the shape: room for 2 × 4 also takes 8 × 1.
    return uint64_t(rows) * columns <= mCoefficients.capacity();
}

void WKGainMatrix::Reshape(uint32_t rows, uint32_t columns) {
    mRows = rows;
    mColumns = columns;
    mCoefficients.assign(uint64_t(rows) * columns, 0.0);
}

bool WKGainMatrix::MakeUsable() {
    if (mRows == 0 || mColumns == 0) return false;
    if (mCoefficients.size() == uint64_t(mRows) * mColumns) return true;
    // Allocate and Clear record a shape without its coefficients; a pattern written then would
    // go past the array. Sizing within the reserved room does not allocate.
    if (!Fits(mRows, mColumns)) return false;
    Reshape(mRows, mColumns);
    return true;
}

bool WKGainMatrix::SetSize(uint32_t rows, uint32_t columns) {
    if (!Fits(rows, columns)) return false;
    Reshape(rows, columns);
    return true;
}

void WKGainMatrix::Clear() {
    mRows = mColumns = 0;
    mCoefficients.clear();
}

void WKGainMatrix::Free() {
    mRows = mColumns = 0;
    // The temporary takes over the storage and releases it at the end of the statement; clear()
    // alone would keep the capacity.
    ZTArray<double>().swap(mCoefficients);
}

void WKGainMatrix::FillWithZeros() {
    for (double& c : mCoefficients) c = 0.0;
}

bool WKGainMatrix::FillWithCoeffs(const double* coefficients, uint32_t rows, uint32_t columns) {
    if (!Fits(rows, columns)) return false;
    Reshape(rows, columns);
    if (coefficients != nullptr) {
        // The values must lie outside this matrix, since Reshape has already overwritten its own
        // coefficients with zeros.
        for (uint64_t k = 0; k < mCoefficients.size(); ++k) mCoefficients[k] = coefficients[k];
    }
    return true;
}

bool WKGainMatrix::IsEqual(const WKGainMatrix& other) const {
    // Beyond saving time, this makes a matrix that holds a NaN equal to itself.
    if (this == &other) return true;
    return mRows == other.mRows && mColumns == other.mColumns &&
           mCoefficients == other.mCoefficients;
}

void WKGainMatrix::MulByGain(double gain) {
    // Zeros are written, not multiplied in, so infinite or NaN coefficients are silenced too.
    if (WKSig::IsZeroGain(gain)) return FillWithZeros();
    if (WKSig::IsUnityGain(gain)) return;
    for (double& c : mCoefficients) c *= gain;
}

bool WKGainMatrix::MakeProduct(const WKGainMatrix& a, const WKGainMatrix& b) {
    // Reshape zeroes this matrix before the operands are read, so neither operand may be this
    // object.
    if (a.mColumns != b.mRows || this == &a || this == &b) return false;
    if (!Fits(a.mRows, b.mColumns)) return false;
    Reshape(a.mRows, b.mColumns);
    for (uint32_t i = 0; i < a.mRows; ++i) {
        for (uint32_t j = 0; j < b.mColumns; ++j) {
            double sum = 0.0;
            for (uint32_t k = 0; k < a.mColumns; ++k) sum += a.GetCoeff(i, k) * b.GetCoeff(k, j);
            Set(i, j, sum);
        }
    }
    return true;
}

uint32_t WKGainMatrix::RoutedCount(uint32_t flags) const {
    // The smaller channel count, unless the matching flag raises it to the larger. Six rows and
    // two columns give 2, or 6 with kRepeat; two rows and six columns give 2, or 6 with kWrap.
    if (((flags & kRepeat) && mRows > mColumns) || (!(flags & kWrap) && mRows < mColumns)) {
        return mRows;
    }
    return mColumns;
}

void WKGainMatrix::DistributeDiagonal(uint32_t flags, uint32_t offset) {
    if (!MakeUsable()) return;
    FillWithZeros();
    const uint32_t r = mRows;
    if (mColumns >= 2) {
        const uint32_t n = RoutedCount(flags);
        // With 4 rows, 2 columns, kRepeat and offset 1, the ones land at (1,0), (2,1), (3,0) and
        // (0,1). The 64-bit sum keeps a large offset from wrapping before the modulo.
        for (uint32_t i = 0; i < n; ++i)
            Set(uint32_t((uint64_t(offset) + i) % r), i % mColumns, 1.0);
        return;
    }
    const bool repeat = (flags & kRepeat) != 0;
    const bool pair = (flags & kMonoToPair) != 0;
    if (repeat && pair) {
        // Every row gets the same gain, so the offset plays no part.
        for (uint32_t i = 0; i < r; ++i) Set(i, 0, kPairGain);
    } else if (repeat) {
        for (uint32_t i = 0; i < r; i += 2) Set(uint32_t((uint64_t(offset) + i) % r), 0, 1.0);
    } else if (pair) {
        Set(offset % r, 0, kPairGain);
        Set(uint32_t((uint64_t(offset) + 1) % r), 0, kPairGain);
    } else {
        Set(offset % r, 0, 1.0);
    }
}

void WKGainMatrix::DistributePanoramics(uint32_t flags, uint32_t offset, double pan) {
    if (!MakeUsable()) return;
    FillWithZeros();
    const uint32_t r = mRows;
    // NaN fails both range comparisons and would reach the square roots, hence the separate test.
    const double p = !(pan == pan) ? 0.0 : pan < -1.0 ? -1.0 : pan > 1.0 ? 1.0 : pan;
    if (mColumns == 1) {
        // The squares of the two gains add up to 1: centre gives about 0.7071 each, p = 1 gives 0
        // and 1.
        const double gl = std::sqrt((1.0 - p) / 2.0);
        const double gr = std::sqrt((1.0 + p) / 2.0);
        const uint32_t last = (flags & kRepeat) ? r : 1;
        for (uint32_t i = 0; i < last; i += 2) {
            const uint32_t d = uint32_t((uint64_t(offset) + i) % r);
            Set(d, 0, gl);
            if (uint64_t(d) + 1 < r) Set(d + 1, 0, gr);
        }
        return;
    }
    double a, b, c, d;
    // The source on the side panned away from moves across at constant power while the other stays
    // put. For p = 0.36, a = 0.8 and b = 0.6, with c = 0 and d = 1; p = 0 is the plain diagonal.
    if (p >= 0) {
        a = std::sqrt(1.0 - p), b = std::sqrt(p), c = 0.0, d = 1.0;
    } else {
        a = 1.0, b = 0.0, c = std::sqrt(-p), d = std::sqrt(1.0 + p);
    }
    // Clearing the lowest bit keeps whole pairs only: a count of 5 routes 4.
    const uint32_t n = RoutedCount(flags) & ~1u;
    for (uint32_t i = 0; i < n; i += 2) {
        const uint32_t left = uint32_t((uint64_t(offset) + i) % r);
        const uint32_t right = uint32_t((uint64_t(offset) + i + 1) % r);
        const uint32_t cl = i % mColumns;
        const uint32_t cr = (i + 1) % mColumns;
        Set(left, cl, a);
        Set(right, cl, b);
        Set(left, cr, c);
        Set(right, cr, d);
    }
}
