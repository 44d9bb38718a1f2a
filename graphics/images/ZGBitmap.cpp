/*
 * Gives direct access to the pixel memory behind a native port, either allocated here or borrowed
 * from an existing port. Both kinds of bitmap describe their memory through SetLayout, and until
 * that has run HasPixels is false and the pixel operations do nothing. Direct access follows one
 * order: flush the port, touch the bytes, then mark the port dirty if they were written. Callers'
 * y-up coordinates are turned into top-first memory rows before an address is formed. The cached
 * image is not refreshed by these writes; the caller invalidates it.
 */
#include "graphics/images/ZGBitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGImage.h"

namespace {

// The four memory bytes of c's pixel in the given order.
void PixelBytes(ZGColor c, bool littleEndian, uint8_t out[4]) {
    if (littleEndian) {
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        out[3] = c.alpha;
    } else {
        out[0] = c.alpha;
        out[1] = c.red;
        out[2] = c.green;
        out[3] = c.blue;
    }
}

}  // namespace

void ZGBitmapBase::SetLayout(ZGNativePort* port, uint8_t* pixels, uint32_t width, uint32_t height,
                             uint32_t bytesPerPixel, uint32_t bytesPerRow, bool littleEndian) {
    fPort = port;
    fPixels = pixels;
    fWidth = width;
    fHeight = height;
    fBytesPerPixel = bytesPerPixel;
    // PixelAddress rebuilds the row stride as fRowLength × fBytesPerPixel, so bytesPerRow has to
    // be a whole multiple of bytesPerPixel, which must not be 0.
    fRowLength = bytesPerRow / bytesPerPixel;
    fByteLength = static_cast<uint64_t>(height) * bytesPerRow;
    fLittleEndian = littleEndian;
}

void ZGBitmapBase::ForgetLayout() {
    // The image goes along with the pixels it was taken from; with the pointers null, HasPixels
    // then turns later accesses away.
    fCachedImage.reset();
    fPort = nullptr;
    fPixels = nullptr;
    fByteLength = 0;
    fBytesPerPixel = 0;
    fRowLength = 0;
    fWidth = 0;
    fHeight = 0;
}

void ZGBitmapBase::SetBitmapCacheUsed(bool on) {
    // Keeps the rule that an image is held only while the cache is on, so switching it back on
    // cannot bring up an old picture.
    if (!on) fCachedImage.reset();
    fCacheUsed = on;
}

void ZGBitmapBase::KeepCachedImage(ZGNativeImagePtr image) const {
    // With the cache off the image is released when the parameter goes out of scope, so the caller
    // must not use it after this call.
    if (fCacheUsed) fCachedImage = std::move(image);
}

void ZGBitmapBase::ClearPixels() {
    if (!HasPixels()) return;
    ZGNativePortFlush(fPort);
    std::memset(fPixels, 0, fByteLength);
    ZGNativePortMarkDirty(fPort);
}

void ZGBitmapBase::ClearPixels(ZGColor c) {
    if (!HasPixels() || fBytesPerPixel != 4) return;
    if (c == kZGNullColor) {
        ClearPixels();
        return;
    }
    uint8_t bytes[4];
    PixelBytes(c, fLittleEndian, bytes);
    ZGNativePortFlush(fPort);
    // Counts words over the whole memory, not width × height: two rows of 16 bytes give 8 words
    // even if the picture is 3 pixels wide.
    const uint64_t words = fByteLength / 4;
    for (uint64_t i = 0; i < words; ++i) std::memcpy(fPixels + i * 4, bytes, 4);
    ZGNativePortMarkDirty(fPort);
}

void ZGBitmapBase::ClearPixelsRect(ZGColor c, const ZGRect& r) {
    if (!HasPixels() || fBytesPerPixel != 4) return;
    const int64_t h = fHeight;
    const int64_t x0 = std::max<int64_t>(ZGRoundToPixel(r.x0), 0);
    // The upper edge r.y1 yields the first memory row, and r.y0 the end row, which is excluded. In
    // a picture 10 high, r = (2, 3, 5, 7) fills columns 2 to 4 of rows 10 - 7 = 3 up to 6.
    const int64_t y0 = std::max<int64_t>(ZGRoundToPixel(h - r.y1), 0);
    const int64_t x1 = std::min<int64_t>(ZGRoundToPixel(r.x1), fWidth);
    const int64_t y1 = std::min<int64_t>(ZGRoundToPixel(h - r.y0), h);
    // Also ends the call for a rectangle outside the picture or one with swapped corners;
    // FillMemoryRect checks no bounds and relies on this.
    if (x1 <= x0 || y1 <= y0) return;
    FillMemoryRect(c, static_cast<uint32_t>(x0), static_cast<uint32_t>(y0),
                   static_cast<uint32_t>(x1), static_cast<uint32_t>(y1));
}

void ZGBitmapBase::FillMemoryRect(ZGColor c, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    uint8_t bytes[4];
    PixelBytes(c, fLittleEndian, bytes);
    ZGNativePortFlush(fPort);
    // One row is filled pixel by pixel, the others copied from it: views clear whole buffers
    // with this at every redraw.
    uint8_t* first = PixelAddress(x0, y0);
    for (uint32_t x = x0; x < x1; ++x) std::memcpy(PixelAddress(x, y0), bytes, 4);
    const size_t rowLength = static_cast<size_t>(x1 - x0) * 4;
    for (uint32_t row = y0 + 1; row < y1; ++row)
        std::memcpy(PixelAddress(x0, row), first, rowLength);
    ZGNativePortMarkDirty(fPort);
}

void ZGBitmapBase::SetPixelColor(uint32_t x, uint32_t y, ZGColor c) {
    if (!HasPixels() || fBytesPerPixel != 4 || x >= fWidth || y >= fHeight) return;
    // Cannot wrap below 0, since y < fHeight was checked: at height 10, y = 0 is row 9 and y = 9
    // is row 0.
    const uint32_t row = fHeight - 1 - y;
    FillMemoryRect(c, x, row, x + 1, row + 1);
}

ZGColor ZGBitmapBase::GetPixelColor(uint32_t x, uint32_t y) const {
    if (!HasPixels() || fBytesPerPixel != 4 || x >= fWidth || y >= fHeight) return kZGNullColor;
    ZGNativePortFlush(fPort);
    const uint8_t* p = PixelAddress(x, fHeight - 1 - y);
    // Undoes the byte order of PixelBytes; the two must change together, or a colour written would
    // read back with its channels exchanged.
    if (fLittleEndian) return ZGColor{p[2], p[1], p[0], p[3]};
    return ZGColor{p[1], p[2], p[3], p[0]};
}

ZGBitmap::ZGBitmap(const ZGSize& size, ZGBitmapOptions options) {
    const int32_t w = ZGRoundToPixel(size.width);
    const int32_t h = ZGRoundToPixel(size.height);
    Create(static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0)), options);
}

ZGBitmap::ZGBitmap(uint32_t width, uint32_t height, ZGBitmapOptions options) {
    Create(width, height, options);
}

ZGBitmap::ZGBitmap(const ZGImage& image, ZGBitmapOptions options) {
    if (image.IsEmpty()) return;
    // Zero-filled whatever the image: a picture with alpha shows over transparent pixels, and
    // no pixel is left unset should the drawing fail.
    Create(image.GetWidth(), image.GetHeight(), options | kZGBitmapOptionZeroFill);
    if (!HasPixels()) return;
    ZGContext ctx = GetContextOfBitmap();
    // Here the option only flips the drawing and leaves the byte order alone. The transform sends
    // y to height - y, so the picture's bottom edge lands at the top. It must be set before
    // DrawImage.
    if ((options & kZGBitmapOptionLittleEndian) != 0) {
        ctx.transform =
            ZGAffineTransform{1.0, 0.0, 0.0, -1.0, 0.0, static_cast<double>(GetHeight())};
    }
    ctx.DrawImage(image, kZGNullPoint, kZGAffineTransformIdentity, kZGImageQualityDefault);
}

ZGBitmap::~ZGBitmap() {
    // The port draws into the memory: it goes first.
    fOwnedPort.reset();
    fMemory.reset();
}

// Called from constructors, on a bitmap that has no pixels yet. The layout is set last, after
// memory and port both exist, so each early return leaves the bitmap without pixels.
void ZGBitmap::Create(uint32_t width, uint32_t height, ZGBitmapOptions options) {
    // The limit keeps the byte length (at most 32767 × 4 × 32767) within 32 bits; it is computed
    // in 64 bits all the same.
    if (width == 0 || height == 0 || width > kZGNativePortMaxSide ||
        height > kZGNativePortMaxSide) {
        return;
    }
    const uint64_t bytesPerRow = static_cast<uint64_t>(width) * 4;
    const uint64_t byteLength = bytesPerRow * height;
    // Four spare bytes past the end, as readers of whole words may touch them.
    const size_t allocation = static_cast<size_t>(byteLength) + 4;
    void* memory = (options & kZGBitmapOptionZeroFill) != 0 ? std::calloc(allocation, 1)
                                                            : std::malloc(allocation);
    if (memory == nullptr) return;
    fMemory.reset(static_cast<uint8_t*>(memory));
    fOwnedPort = ZGNativePortCreateForPixels(fMemory.get(), width, height,
                                             static_cast<uint32_t>(bytesPerRow), 1.0);
    // Without a port the memory is of no use to HasPixels, so it is freed at once and the bitmap
    // stays empty.
    if (fOwnedPort == nullptr) {
        fMemory.reset();
        return;
    }
    SetLayout(fOwnedPort.get(), fMemory.get(), width, height, 4, static_cast<uint32_t>(bytesPerRow),
              ZGNativePortPixelsAreLittleEndian());
}

ZGContext ZGBitmap::GetContextOfBitmap() const {
    return ZGContext(GetPort(),
                     ZGSize{static_cast<double>(GetWidth()), static_cast<double>(GetHeight())});
}

ZGBitmapOfContext::ZGBitmapOfContext(ZGNativePort* port, ZGBitmapOptions) {
    const ZGNativePortPixels pixels = ZGNativePortGetPixels(port);
    const uint32_t bytesPerPixel = pixels.bitsPerPixel / 8;
    // This check must precede SetLayout, which divides by bytesPerPixel. A 24-bit port gives 3 and
    // is turned away, as is one with fewer than 8 bits, which gives 0.
    if (pixels.width == 0 || pixels.height == 0 || pixels.data == nullptr ||
        (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 4)) {
        return;
    }
    SetLayout(port, pixels.data, pixels.width, pixels.height, bytesPerPixel, pixels.bytesPerRow,
              bytesPerPixel == 4 && ZGNativePortPixelsAreLittleEndian());
}

ZGBitmapOfContext::ZGBitmapOfContext(const ZGContext& ctx, ZGBitmapOptions options)
    : ZGBitmapOfContext(ctx.port, options) {}
