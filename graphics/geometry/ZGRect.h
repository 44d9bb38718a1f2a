#pragma once

#include <utility>

#include "graphics/geometry/ZGPoint.h"

// A rectangle given by two corners; y grows upward, so (x0, y0) is the bottom-left corner of a
// normalised rectangle (x0 <= x1 and y0 <= y1). Nothing keeps it normalised.
struct ZGRect {
    ZGCoord x0 = 0.0;
    ZGCoord y0 = 0.0;
    ZGCoord x1 = 0.0;
    ZGCoord y1 = 0.0;

    // x1 − x0 and y1 − y0: negative for a rectangle that is not normalised.
    constexpr ZGCoord Width() const { return x1 - x0; }
    constexpr ZGCoord Height() const { return y1 - y0; }
    // True when the rectangle has no area (x0 >= x1 or y0 >= y1, or a NaN coordinate).
    constexpr bool IsEmpty() const { return !(x0 < x1) || !(y0 < y1); }
    // The same rectangle with its coordinates swapped where needed so that x0 <= x1, y0 <= y1.
    constexpr ZGRect Normalized() const {
        ZGRect r = *this;
        if (r.x1 < r.x0) std::swap(r.x0, r.x1);
        if (r.y1 < r.y0) std::swap(r.y0, r.y1);
        return r;
    }

    friend bool operator==(const ZGRect&, const ZGRect&) = default;
};

inline constexpr ZGRect kZGNullRect{0.0, 0.0, 0.0, 0.0};

// Rectangles as the file layer reads and writes them: four doubles each.
using ZGRectArray = ZTNumberArray<ZGRect, double, 0>;
