#pragma once

#include <cstdint>

#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTArray.h"

// An explicit gradient curve and rectangle for a gradient brush: the mix factor (0..1) of the
// second colour at each position (0..1 along the gradient), and the gradient rectangle in
// absolute coordinates (all zero: the drawn path's bounding box). Values are kept as given; the
// renderer clamps them when it draws.
template <class T>
class ZTBrushCustomGradient {
public:
    const ZGRect& Bounds() const { return fBounds; }
    void SetBounds(const ZGRect& bounds) { fBounds = bounds; }

    // Each array is filled with count items from its pointer when the pointer is not null and
    // count > 0, otherwise emptied.
    template <class N>
    void SetFactors(const N* factors, const N* positions, uint32_t count) {
        Fill(fFactors, factors, count);
        Fill(fPositions, positions, count);
    }

    // The arrays' first items; null when empty.
    const T* Positions() const { return fPositions.empty() ? nullptr : fPositions.data(); }
    const T* Factors() const { return fFactors.empty() ? nullptr : fFactors.data(); }
    // The number of factors.
    uint32_t FactorCount() const { return static_cast<uint32_t>(fFactors.size()); }

    friend bool operator==(const ZTBrushCustomGradient&, const ZTBrushCustomGradient&) = default;

private:
    template <class N>
    static void Fill(ZTArray<T>& array, const N* values, uint32_t count) {
        array.clear();
        if (values == nullptr || count == 0) return;
        array.assign(values, values + count);
    }

    ZGRect fBounds;
    ZTArray<T> fPositions;
    ZTArray<T> fFactors;
};
