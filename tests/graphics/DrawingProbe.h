#pragma once

#include <cstdint>
#include <cstdlib>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"

// A zero-filled bitmap with a context over it, antialiasing off, so that every pixel whose centre
// lies inside a shape takes its colour exactly.
class DrawingProbe {
public:
    DrawingProbe(uint32_t width, uint32_t height)
        : bitmap(width, height, kZGBitmapOptionZeroFill), ctx(bitmap.GetContextOfBitmap()) {
        ctx.flags = 0;
    }

    // The pixel (x, y), y up.
    ZGColor At(int x, int y) const {
        return bitmap.GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    }
    // How many pixels of column x (or row y) are not transparent.
    int PaintedInColumn(int x) const {
        int n = 0;
        for (uint32_t y = 0; y < bitmap.GetHeight(); ++y)
            n += At(x, static_cast<int>(y)).alpha != 0;
        return n;
    }
    int PaintedInRow(int y) const {
        int n = 0;
        for (uint32_t x = 0; x < bitmap.GetWidth(); ++x) n += At(static_cast<int>(x), y).alpha != 0;
        return n;
    }
    // Whether every pixel is still transparent black.
    bool IsBlank() const {
        for (uint64_t i = 0; i < bitmap.GetByteLength(); ++i) {
            if (bitmap.GetPixels()[i] != 0) return false;
        }
        return true;
    }

    ZGBitmap bitmap;
    ZGContext ctx;
};

// Whether two colours differ by at most tolerance in every component.
inline bool Near(ZGColor a, ZGColor b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}
