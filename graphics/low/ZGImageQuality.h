#pragma once

#include <cstdint>

// How finely an image is sampled when drawn scaled: 0 the native layer's default, 1 and 2 low
// (fast), 3 and 4 high. Caches of images (ZGImageCacheInfo) keep pictures twice as fine for 4.
using ZGImageQuality = uint32_t;
inline constexpr ZGImageQuality kZGImageQualityDefault = 0;
inline constexpr ZGImageQuality kZGImageQualityLow = 1;
inline constexpr ZGImageQuality kZGImageQualityLow2 = 2;
inline constexpr ZGImageQuality kZGImageQualityHigh = 3;
inline constexpr ZGImageQuality kZGImageQualityHigh2 = 4;
