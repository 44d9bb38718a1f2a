#pragma once

#include <cstdint>

// Where a text line stands relative to its start point. Any other value behaves as left.
using ZGTextAlignment = uint32_t;
inline constexpr ZGTextAlignment kZGTextAlignmentLeft = 1;
inline constexpr ZGTextAlignment kZGTextAlignmentCenter = 2;
inline constexpr ZGTextAlignment kZGTextAlignmentRight = 3;
