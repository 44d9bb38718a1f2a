#pragma once

#include <cstdint>
#include <memory>

// The static signal tables of the real-time path and the kernels built on them: a raised-cosine
// fade curve and four windowed-sinc interpolation tables, so that no sine or cosine is evaluated
// while audio runs. The tables are built once by InitTables before any audio runs and are read-only
// (and readable from any thread without a lock) afterwards.
namespace WKSig {

// A function sampled on [lower, upper] at `stepsPerUnit` entries per unit: (upper − lower) ×
// stepsPerUnit + 1 entries, owned by the table, null until Init builds them.
template <class T>
class Table {
public:
    Table(int32_t stepsPerUnit, int32_t lower, int32_t upper)
        : mStepsPerUnit(stepsPerUnit), mLower(lower), mUpper(upper) {}
    virtual ~Table() = default;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Builds the entries; does nothing when they exist.
    virtual void Init() const = 0;

    // The entries, null before Init.
    const T* Data() const { return mData.get(); }
    int32_t GetStepsPerUnit() const { return mStepsPerUnit; }
    int32_t GetLowerBound() const { return mLower; }
    int32_t GetUpperBound() const { return mUpper; }
    int64_t GetEntryCount() const { return int64_t(mUpper - mLower) * mStepsPerUnit + 1; }

protected:
    mutable std::unique_ptr<T[]> mData;
    int32_t mStepsPerUnit;
    int32_t mLower;
    int32_t mUpper;
};

// The fade curve: 16384 steps on [0, 1], entry i = (1 − cos(π·i/16384))/2, entry 0 exactly 0 and
// the last exactly 1.
template <class T>
class TableSinbranch : public Table<T> {
public:
    static constexpr int32_t kSteps = 16384;
    TableSinbranch() : Table<T>(kSteps, 0, 1) {}
    void Init() const override;
};

// A Blackman-windowed sinc with Z zero crossings on each side, 4096 entries per crossing (per
// source frame), the centre entry exactly 1. Beside the table it keeps a phase-major copy: for each
// offset p (0 … 4097) the 2Z − 1 taps p, p + 4096, p + 2·4096 … in a row, the same values in the
// same order, so that one resampled frame reads consecutive memory instead of one cache line per
// tap.
template <class T>
class TableSincard : public Table<T> {
public:
    static constexpr int32_t kStepsPerCrossing = 4096;
    static constexpr int32_t kPhaseRows = kStepsPerCrossing + 2;
    explicit TableSincard(int32_t zeroCrossings)
        : Table<T>(kStepsPerCrossing, -zeroCrossings, zeroCrossings) {}
    void Init() const override;

    int32_t GetZeroCrossings() const { return this->mUpper; }
    int32_t GetTapCount() const { return 2 * this->mUpper - 1; }
    // Row p of the phase-major copy (GetTapCount() entries), null before Init.
    const T* PhaseRow(int32_t p) const { return mPhaseMajor.get() + int64_t(p) * GetTapCount(); }

private:
    mutable std::unique_ptr<T[]> mPhaseMajor;
};

extern const TableSinbranch<double> kTableSinbranch64;
extern const TableSinbranch<float> kTableSinbranch32;
extern const TableSincard<double> kTableSincardA64;  // Z = 8
extern const TableSincard<double> kTableSincardB64;  // Z = 12
extern const TableSincard<double> kTableSincardC64;  // Z = 16
extern const TableSincard<double> kTableSincardD64;  // Z = 24

// Builds every table that is not built yet. Called once at start-up, before audio runs.
void InitTables();

// In-place fade along the curve from position `from` to `to` (each limited to [0, 1]; NaN counts as
// 0): sample k gets the curve's table point nearest to from + k·(to − from)/n. A fade-out is the
// same with 1 − from and 1 − to. Needs InitTables.
void ApplyFadeIn(float* p, uint64_t n, double from, double to);
void ApplyFadeIn(double* p, uint64_t n, double from, double to);

// d[k] = (1 − w_k)·s[k] + w_k·d[k] with the fade weights above: from 0 to 1 the result moves from
// the source to the destination's own samples. Needs InitTables.
void CopyAddWithXFade(float* d, const float* s, uint64_t n, double from, double to);
void CopyAddWithXFade(double* d, const double* s, uint64_t n, double from, double to);

// The frames a resampled run reads beyond its positions on each side.
inline constexpr uint64_t kResampleBorderFrames = 28;

// The sinc table that CopyCastResample_Shannon uses for |step| at a quality: slow playback (small
// |step|) takes the longer tables.
const TableSincard<double>& CopyCastResample_ChooseTable(double step, uint32_t quality);

// Windowed-sinc resampling: destination frame i takes the source at position i·step + phase
// (relative to s, decreasing for a negative step), summing 2Z − 1 taps in double in increasing
// source order; quality 4 and above interpolates between table entries, lower qualities take the
// nearest. Reads s from 27 frames before the first position's frame to 27 after the last (callers
// give kResampleBorderFrames on each side). Nothing happens unless d and s are non-null, n > 0,
// 0 ≤ phase < 1 (NaN refused), the step is finite and |step|·n fits 63 bits. Needs InitTables.
void CopyCastResample_Shannon(float* d, uint64_t n, const double* s, double step, double phase,
                              uint32_t quality);
void CopyCastResample_Shannon(double* d, uint64_t n, const double* s, double step, double phase,
                              uint32_t quality);

// The same with the table and the interpolation given rather than chosen by step and quality.
void CopyCastResample_ShannonWithTable(double* d, uint64_t n, const double* s, double step,
                                       double phase, const TableSincard<double>& table,
                                       bool interpolate);

// The source frames that n destination frames at `step` need: body = ceil(|step|·n), border =
// kResampleBorderFrames, total = body + 2 × border, each stored where a pointer is given. Returns
// false, storing 0 in each, when the step is not finite or the total does not fit 63 bits.
bool CopyCastResample_ComputeSourceFrameCountNeeded(uint64_t n, double step, uint64_t* border,
                                                    uint64_t* body, uint64_t* total);

}  // namespace WKSig
