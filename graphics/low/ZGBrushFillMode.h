#pragma once

#include <cstdint>

// The rule that decides which points a filled path covers.
using ZGBrushFillMode = uint16_t;

// A point is inside when a ray from it crosses the outline an odd number of times.
inline constexpr ZGBrushFillMode kZGBrushFillModeEvenOdd = 0;
// A point is inside when the outline winds around it a non-zero number of times.
inline constexpr ZGBrushFillMode kZGBrushFillModeWinding = 1;
