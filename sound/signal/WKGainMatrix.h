#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"

// Routes the channels of a source to the channels of a destination: rows are destination
// channels, columns source channels, the gain from source j to destination i is coefficient
// i × columns + j. The capacity is fixed at allocation; within it no operation allocates, so a
// pooled matrix may be reshaped and filled on the audio thread. A usable matrix holds exactly
// rows × columns coefficients; Allocate and Clear leave none until SetSize.
class WKGainMatrix {
public:
    // Pattern flags of DistributeDiagonal and DistributePanoramics.
    // With more destinations than sources, sources repeat over every destination (a mono source
    // over every second destination).
    static constexpr uint32_t kRepeat = 0x1;
    // With more sources than destinations, the surplus wraps onto the destinations.
    static constexpr uint32_t kWrap = 0x2;
    // A mono source goes at 0.707 to a pair of destinations (to all with kRepeat).
    static constexpr uint32_t kMonoToPair = 0x4;

    // 0 × 0 without storage.
    WKGainMatrix() = default;
    // rows × columns zeros, with that capacity.
    WKGainMatrix(uint32_t rows, uint32_t columns);

    // Records the shape, reserves rows × columns coefficients and empties the array. Refuses
    // (false, matrix unchanged) a product beyond 32 bits.
    bool Allocate(uint32_t rows, uint32_t columns);
    // Sets the shape and rows × columns zeros; false (unchanged) beyond the capacity.
    bool SetSize(uint32_t rows, uint32_t columns);
    // Shape 0 × 0, no coefficients, capacity kept.
    void Clear();
    // Shape 0 × 0, storage released.
    void Free();

    void FillWithZeros();
    // Sets the shape and copies rows × columns row-major values; with no values, zeros. False
    // (unchanged) beyond the capacity.
    bool FillWithCoeffs(const double* coefficients, uint32_t rows, uint32_t columns);

    // The same object, or the same shape and equal coefficients (a NaN is never equal).
    bool IsEqual(const WKGainMatrix& other) const;

    // Multiplies every coefficient by gain (zero and unity by the gain epsilon: 0 and unchanged).
    void MulByGain(double gain);
    // this = a × b; false (unchanged) when a's columns differ from b's rows, this is a or b, or the
    // product's shape exceeds the capacity.
    bool MakeProduct(const WKGainMatrix& a, const WKGainMatrix& b);

    // Source j to destination (offset + j) mod rows with 1, the flags deciding what happens to
    // unequal channel counts and to a mono source. Nothing for an empty shape; after Allocate alone
    // the shape's coefficients are made first.
    void DistributeDiagonal(uint32_t flags, uint32_t offset);
    // Equal-power panning of a mono source over destination pairs, or a balance law on pairs of
    // source channels; pan is limited to [−1, 1], NaN counts as 0. Nothing for an empty shape, nor
    // for one beyond the capacity.
    void DistributePanoramics(uint32_t flags, uint32_t offset, double pan);

    uint32_t GetRows() const { return mRows; }
    uint32_t GetColumns() const { return mColumns; }
    uint64_t GetCapacity() const { return mCoefficients.capacity(); }
    // Coefficient (row, column); the shape must be usable and the indexes inside it.
    double GetCoeff(uint32_t row, uint32_t column) const {
        return mCoefficients[uint64_t(row) * mColumns + column];
    }
    // The row-major coefficients (rows × columns of them when usable).
    const ZTArray<double>& GetCoeffs() const { return mCoefficients; }

private:
    void Set(uint32_t row, uint32_t column, double gain) {
        mCoefficients[uint64_t(row) * mColumns + column] = gain;
    }
    // Sets the shape and its zeros; the caller has checked the capacity.
    void Reshape(uint32_t rows, uint32_t columns);
    bool Fits(uint32_t rows, uint32_t columns) const;
    // True when the shape is not empty and holds its coefficients, sizing them (zeros) within
    // the capacity after an Allocate that left none.
    bool MakeUsable();
    // The number of sources that the patterns route, for two or more sources.
    uint32_t RoutedCount(uint32_t flags) const;

    uint32_t mRows = 0;
    uint32_t mColumns = 0;
    ZTArray<double> mCoefficients;
};
