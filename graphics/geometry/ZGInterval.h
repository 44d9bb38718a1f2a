#pragma once

#include "graphics/geometry/ZGPoint.h"

// A stretch of one axis, from begin to end (not kept ordered).
struct ZGInterval {
    ZGCoord begin = 0.0;
    ZGCoord end = 0.0;

    friend bool operator==(const ZGInterval&, const ZGInterval&) = default;
};

inline constexpr ZGInterval kZGNullInterval{0.0, 0.0};
