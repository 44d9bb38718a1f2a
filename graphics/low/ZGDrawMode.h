#pragma once

#include <cstdint>

// What the path renderer draws of a path, as bit values; 0 fills, then strokes.
using ZGDrawMode = uint32_t;
inline constexpr ZGDrawMode kZGDrawModeFillAndStroke = 0;
inline constexpr ZGDrawMode kZGDrawModeNoStroke = 1;
inline constexpr ZGDrawMode kZGDrawModeNoFill = 2;
