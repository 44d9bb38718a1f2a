#pragma once

#include <cstdint>
#include <vector>

// A picture as plain pixels: 4 bytes per pixel, 8 bits per component, alpha premultiplied, the
// top row first, rows rowBytes apart. The byte order is that of the bitmaps: alpha, red, green,
// blue in memory, or blue, green, red, alpha when littleEndian.
struct ZGImagePixels {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowBytes = 0;
    bool littleEndian = false;
    // Whether the picture read had an alpha channel (a file without one gives opaque pixels).
    bool hasAlpha = false;
    std::vector<uint8_t> pixels;

    bool IsEmpty() const { return width == 0 || height == 0; }
    // Back to no picture (0 × 0, no pixels); the byte order is kept.
    void Clear();
};
