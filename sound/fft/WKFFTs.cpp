#include "sound/fft/WKFFTs.h"

#include <fftw3.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/descriptions/WKSoundStatus.h"

namespace {

// The plans and the packing permutation of one order. FFTW's halfcomplex order [r0, r1, …,
// r(N/2), i(N/2 − 1), …, i1] becomes the packed order by following the permutation's cycles in
// place, so a transform needs no scratch array.
struct Tables {
    uint32_t n = 0;
    // In-place plans made on a SIMD-aligned array, and their unaligned twins for arrays whose
    // alignment differs (FFTW may run a plan only on arrays aligned as the planning array was).
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
    fftw_plan forwardUnaligned = nullptr;
    fftw_plan inverseUnaligned = nullptr;
    int alignment = 0;
    // toPacked[j]: where halfcomplex value j goes; toHalfcomplex is its inverse.
    std::vector<uint32_t> toPacked;
    std::vector<uint32_t> toHalfcomplex;
    // One index of every cycle longer than 1.
    std::vector<uint32_t> leaders;

    ~Tables() {
        for (fftw_plan p : {forward, inverse, forwardUnaligned, inverseUnaligned})
            if (p != nullptr) fftw_destroy_plan(p);
    }
};

std::mutex gPlannerMutex;
std::array<std::atomic<Tables*>, kFFTOrderMax + 1> gTables{};

uint32_t PackedIndex(uint32_t j, uint32_t n) {
    const uint32_t half = n / 2;
    if (j == 0) return 0;
    if (j == half) return 1;
    if (j < half) return 2 * j;
    return 2 * (n - j) + 1;
}

// Moves every value at index j to permutation[j], cycle by cycle.
void Permute(double* a, const std::vector<uint32_t>& permutation,
             const std::vector<uint32_t>& leaders) {
    for (uint32_t leader : leaders) {
        double carried = a[leader];
        uint32_t j = leader;
        do {
            const uint32_t to = permutation[j];
            const double displaced = a[to];
            a[to] = carried;
            carried = displaced;
            j = to;
        } while (j != leader);
    }
}

std::unique_ptr<Tables> MakeTables(uint32_t n) {
    auto t = std::make_unique<Tables>();
    t->n = n;
    double* planning = fftw_alloc_real(n);
    if (planning == nullptr) return nullptr;
    const int n32 = static_cast<int>(n);
    t->forward = fftw_plan_r2r_1d(n32, planning, planning, FFTW_R2HC, FFTW_ESTIMATE);
    t->inverse = fftw_plan_r2r_1d(n32, planning, planning, FFTW_HC2R, FFTW_ESTIMATE);
    t->forwardUnaligned =
        fftw_plan_r2r_1d(n32, planning, planning, FFTW_R2HC, FFTW_ESTIMATE | FFTW_UNALIGNED);
    t->inverseUnaligned =
        fftw_plan_r2r_1d(n32, planning, planning, FFTW_HC2R, FFTW_ESTIMATE | FFTW_UNALIGNED);
    t->alignment = fftw_alignment_of(planning);
    fftw_free(planning);
    if (t->forward == nullptr || t->inverse == nullptr || t->forwardUnaligned == nullptr ||
        t->inverseUnaligned == nullptr)
        return nullptr;

    t->toPacked.resize(n);
    t->toHalfcomplex.resize(n);
    for (uint32_t j = 0; j < n; ++j) {
        t->toPacked[j] = PackedIndex(j, n);
        t->toHalfcomplex[t->toPacked[j]] = j;
    }
    std::vector<bool> seen(n, false);
    for (uint32_t j = 0; j < n; ++j) {
        if (seen[j] || t->toPacked[j] == j) continue;
        t->leaders.push_back(j);
        for (uint32_t k = j; !seen[k]; k = t->toPacked[k]) seen[k] = true;
    }
    return t;
}

const Tables* TablesOf(int32_t order) {
    if (order < 1 || order > kFFTOrderMax) return nullptr;
    return gTables[static_cast<size_t>(order)].load(std::memory_order_acquire);
}

}  // namespace

int fftInit(int32_t order) {
    if (order < 1 || order > kFFTOrderMax) return kWKErrFFTSetup;
    std::lock_guard<std::mutex> lock(gPlannerMutex);
    // Plug-ins may plan with the same FFTW from their own threads.
    static std::once_flag threadSafe;
    std::call_once(threadSafe, [] { fftw_make_planner_thread_safe(); });
    std::atomic<Tables*>& slot = gTables[static_cast<size_t>(order)];
    if (slot.load(std::memory_order_relaxed) != nullptr) return 0;
    std::unique_ptr<Tables> t = MakeTables(uint32_t{1} << order);
    if (t == nullptr) return kWKErrFFTSetup;
    slot.store(t.release(), std::memory_order_release);
    return 0;
}

void fftFree() {
    std::lock_guard<std::mutex> lock(gPlannerMutex);
    for (std::atomic<Tables*>& slot : gTables) delete slot.exchange(nullptr);
}

bool fftHasTables(int32_t order) {
    return TablesOf(order) != nullptr;
}

bool rffts(double* data, int32_t order, int32_t rows) {
    const Tables* t = TablesOf(order);
    if (t == nullptr || data == nullptr || rows < 1) return false;
    for (int32_t r = 0; r < rows; ++r) {
        double* frame = data + static_cast<size_t>(r) * t->n;
        const bool aligned = fftw_alignment_of(frame) == t->alignment;
        fftw_execute_r2r(aligned ? t->forward : t->forwardUnaligned, frame, frame);
        Permute(frame, t->toPacked, t->leaders);
    }
    return true;
}

bool riffts(double* data, int32_t order, int32_t rows) {
    const Tables* t = TablesOf(order);
    if (t == nullptr || data == nullptr || rows < 1) return false;
    const double scale = 1.0 / static_cast<double>(t->n);
    for (int32_t r = 0; r < rows; ++r) {
        double* frame = data + static_cast<size_t>(r) * t->n;
        Permute(frame, t->toHalfcomplex, t->leaders);
        const bool aligned = fftw_alignment_of(frame) == t->alignment;
        fftw_execute_r2r(aligned ? t->inverse : t->inverseUnaligned, frame, frame);
        for (uint32_t k = 0; k < t->n; ++k) frame[k] *= scale;
    }
    return true;
}
