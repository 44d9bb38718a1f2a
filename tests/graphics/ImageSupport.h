#pragma once

#include <cstdint>
#include <string>

#include "graphics/geometry/ZGColor.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGSharedImages.h"
#include "tests/kernel/FileTestSupport.h"

// An opaque colour made from a pixel's position, so that every pixel of a small picture differs.
inline ZGColor TagColor(uint32_t x, uint32_t y) {
    return ZGColor{static_cast<uint8_t>(10 * x + 1), static_cast<uint8_t>(20 * y + 2), 200, 255};
}

// An image of width × height pixels, pixel (x, y) (y up) of colour TagColor(x, y).
inline ZGImage MakeTaggedImage(uint32_t width, uint32_t height) {
    ZGBitmap bitmap(width, height, kZGBitmapOptionZeroFill);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) bitmap.SetPixelColor(x, y, TagColor(x, y));
    }
    return ZGImage(bitmap);
}

// Whether the image holds exactly the picture of MakeTaggedImage(width, height).
inline bool HoldsTaggedPicture(const ZGImage& image, uint32_t width, uint32_t height) {
    if (image.GetWidth() != width || image.GetHeight() != height) return false;
    const ZGBitmap bitmap(image, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (bitmap.GetPixelColor(x, y) != TagColor(x, y)) return false;
        }
    }
    return true;
}

// The path of a file of the application bundle's resources folder (which the test environment
// makes).
inline std::string ResourcePath(const std::string& name) {
    return TestRoot() + "app/Resources/" + name;
}

// The use count of a shared image name; −1 when the name is not registered.
inline int32_t UseCount(const char* name) {
    int32_t count = 0;
    return ZGSharedImages::sShared.GetUseCount(ZKString(name), &count) ? count : -1;
}
