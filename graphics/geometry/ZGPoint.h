#pragma once

#include "kernel/containers/ZTNumberArray.h"

// A coordinate in map units or pixels: every geometry value is made of these.
using ZGCoord = double;

// A point; y grows upward.
struct ZGPoint {
    ZGCoord x = 0.0;
    ZGCoord y = 0.0;

    friend bool operator==(const ZGPoint&, const ZGPoint&) = default;
};

// A width and a height.
struct ZGSize {
    ZGCoord width = 0.0;
    ZGCoord height = 0.0;

    friend bool operator==(const ZGSize&, const ZGSize&) = default;
};

inline constexpr ZGPoint kZGNullPoint{0.0, 0.0};
inline constexpr ZGSize kZGNullSize{0.0, 0.0};

// Points as the file layer reads and writes them: two doubles each.
using ZGPointArray = ZTNumberArray<ZGPoint, double, 0>;
