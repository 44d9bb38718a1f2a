#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/low/ZGNativeImage.h"
#include "graphics/low/ZGNativePort.h"

class ZGContext;
class ZGImage;

// Options of ZGBitmap, as bit values.
using ZGBitmapOptions = uint32_t;
// Asks for the little-endian pixel order. Every bitmap already stores the native layer's order
// (see ZGNativePortPixelsAreLittleEndian), whatever the options ask; IsLittleEndian tells it.
inline constexpr ZGBitmapOptions kZGBitmapOptionLittleEndian = 1;
// The pixel memory starts zero-filled.
inline constexpr ZGBitmapOptions kZGBitmapOptionZeroFill = 2;

// A block of pixels behind a native port: drawn into through a ZGContext, touched pixel by pixel,
// filled and copied by ZGBitmapTransform. The memory's top row comes first. The pixel accessors
// and ClearPixelsRect use the picture's y-up coordinates: pixel (0, 0) is the lower-left one, and
// the memory row of y is height − 1 − y. A 4-byte pixel holds its colour's bytes as they are
// (nothing is premultiplied), in the bitmap's order: blue, green, red, alpha in memory when
// IsLittleEndian, else alpha, red, green, blue.
class ZGBitmapBase {
public:
    virtual ~ZGBitmapBase() = default;
    ZGBitmapBase(const ZGBitmapBase&) = delete;
    ZGBitmapBase& operator=(const ZGBitmapBase&) = delete;

    // Whether the bitmap has pixel memory and a port.
    bool HasPixels() const { return fPort != nullptr && fPixels != nullptr; }
    // The port over the pixels, not owned by the caller; null without pixels.
    ZGNativePort* GetPort() const { return fPort; }
    // The first byte of the top memory row; null without pixels.
    uint8_t* GetPixels() const { return fPixels; }
    // Bytes of pixel memory: height × bytes per row.
    uint64_t GetByteLength() const { return fByteLength; }
    // 1, 2 or 4; 0 without pixels.
    uint32_t GetBytesPerPixel() const { return fBytesPerPixel; }
    // Pixels per memory row (bytes per row / bytes per pixel).
    uint32_t GetRowLength() const { return fRowLength; }
    uint32_t GetBytesPerRow() const { return fRowLength * fBytesPerPixel; }
    uint32_t GetWidth() const { return fWidth; }
    uint32_t GetHeight() const { return fHeight; }
    // The pixel order (see the class comment).
    bool IsLittleEndian() const { return fLittleEndian; }

    // Zeroes every byte of the pixel memory; nothing without pixels.
    void ClearPixels();
    // For 4-byte pixels only: every 32-bit word of the memory (row padding included) takes c's
    // pixel value in the bitmap's order.
    void ClearPixels(ZGColor c);
    // For 4-byte pixels only: the y-up rectangle r becomes the memory rectangle
    // (r.x0, height − r.y1, r.x1, height − r.y0), each coordinate pixel-rounded and clipped to the
    // picture; every pixel in it takes c's value.
    void ClearPixelsRect(ZGColor c, const ZGRect& r);
    // For 4-byte pixels with x < width and y < height: writes c to the pixel (x, y); otherwise
    // nothing.
    void SetPixelColor(uint32_t x, uint32_t y, ZGColor c);
    // The colour of the pixel (x, y) read back in the bitmap's order; kZGNullColor outside the
    // picture or for pixels that are not 4 bytes.
    ZGColor GetPixelColor(uint32_t x, uint32_t y) const;

    // The image cache: while it is on, the image of the pixels that a blit into a context takes
    // is kept for the next blits, so whoever changes the pixels must call InvalidateBitmapCache.
    // Turning it off lets the kept image go.
    void SetBitmapCacheUsed(bool on);
    bool IsBitmapCacheUsed() const { return fCacheUsed; }
    // Lets the kept image go, if any.
    void InvalidateBitmapCache() const { fCachedImage.reset(); }
    // The kept image, or null; owned by the bitmap.
    const ZGNativeImage* GetCachedImage() const { return fCachedImage.get(); }
    // Keeps the image when the cache is on (see ZGBitmapTransform::FastBlitToContext).
    void KeepCachedImage(ZGNativeImagePtr image) const;

    // The memory address of the pixel at column x of memory row `row` (top row 0); unchecked.
    uint8_t* PixelAddress(uint32_t x, uint32_t row) const {
        return fPixels + static_cast<uint64_t>(row) * GetBytesPerRow() +
               static_cast<uint64_t>(x) * fBytesPerPixel;
    }

protected:
    ZGBitmapBase() = default;
    // Takes the layout of pixels behind port: bytesPerPixel 1, 2 or 4, rows of bytesPerRow bytes.
    void SetLayout(ZGNativePort* port, uint8_t* pixels, uint32_t width, uint32_t height,
                   uint32_t bytesPerPixel, uint32_t bytesPerRow, bool littleEndian);
    // Forgets the pixels and lets the kept image go: every field but the order and the cache
    // flag becomes 0.
    void ForgetLayout();

private:
    // The memory rectangle (columns x0 ≤ x < x1 of rows y0 ≤ row < y1) filled with c's value.
    void FillMemoryRect(ZGColor c, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);

    ZGNativePort* fPort = nullptr;
    uint8_t* fPixels = nullptr;
    uint64_t fByteLength = 0;
    uint32_t fBytesPerPixel = 0;
    uint32_t fRowLength = 0;
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    bool fLittleEndian = false;
    bool fCacheUsed = false;
    mutable ZGNativeImagePtr fCachedImage;
};

// A bitmap that owns its pixel memory and its port: 4-byte pixels, alpha premultiplied, rows of
// width × 4 bytes, at most kZGNativePortMaxSide pixels a side.
class ZGBitmap : public ZGBitmapBase {
public:
    // No pixels.
    ZGBitmap() = default;
    // width and height are the pixel-rounded size (negative values and NaN giving 0), then as
    // below.
    ZGBitmap(const ZGSize& size, ZGBitmapOptions options);
    // A bitmap of width × height pixels; no pixels when a side is 0 or above
    // kZGNativePortMaxSide, or when the memory or the port cannot be made.
    ZGBitmap(uint32_t width, uint32_t height, ZGBitmapOptions options);
    // A bitmap of the image's pixel size holding its picture, zero-filled first; no pixels for an
    // empty image. With kZGBitmapOptionLittleEndian the picture is drawn flipped vertically
    // (its top row in the last memory row), as callers of that option expect.
    ZGBitmap(const ZGImage& image, ZGBitmapOptions options);
    ~ZGBitmap() override;

    // A context over the bitmap's port with size (width, height): identity transform, y up, one
    // unit per pixel. A context without port when the bitmap has no pixels. The bitmap must
    // outlive it.
    ZGContext GetContextOfBitmap() const;

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    void Create(uint32_t width, uint32_t height, ZGBitmapOptions options);

    std::unique_ptr<uint8_t, FreeDeleter> fMemory;
    ZGNativePortPtr fOwnedPort;
};

// A bitmap over the pixels of an existing port, which it does not own: the port must outlive it
// and keep its size while it is open.
class ZGBitmapOfContext : public ZGBitmapBase {
public:
    // Opens the port's pixels: nothing for a null port, a port without pixel memory or without
    // width or height, or pixels that are not 1, 2 or 4 bytes. 4-byte pixels are in the native
    // order. The options are not used.
    ZGBitmapOfContext(ZGNativePort* port, ZGBitmapOptions options);
    // The same with the context's port.
    ZGBitmapOfContext(const ZGContext& ctx, ZGBitmapOptions options);
    ~ZGBitmapOfContext() override = default;

    // Forgets the borrowed pixels; the port and its memory stay untouched.
    void LowCloseBitmap() { ForgetLayout(); }
};
