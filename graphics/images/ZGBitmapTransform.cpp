/*
 * Copies pixels between bitmaps, draws a bitmap into a context and turns a picture by a quarter.
 * The bitmap copies work on raw memory, so both sides need the same bytes per pixel and no colour
 * is converted. Ports are flushed before their memory is read or written, and the destination is
 * marked dirty after a copy. Rows are counted from the top of memory here, without the y-up
 * conversion of the pixel accessors. A result of false means the bitmaps do not fit the operation;
 * a blit with nothing to copy still answers true.
 */
#include "graphics/images/ZGBitmapTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmap.h"

namespace {

bool IsCopiedPixelSize(uint32_t bytesPerPixel) {
    return bytesPerPixel == 1 || bytesPerPixel == 2 || bytesPerPixel == 4;
}

// Whole pictures of one size: one block when the memory layouts match, else row by row.
void CopyWhole(const ZGBitmapBase& dst, const ZGBitmapBase& src) {
    // Copying a picture onto itself changes nothing, and memcpy must not be given overlapping
    // memory.
    if (dst.GetPort() == src.GetPort() || dst.GetPixels() == src.GetPixels()) return;
    // With equal strides and lengths one block does it, row padding included; otherwise just the
    // picture's own bytes of each row are copied, leaving the destination's padding alone.
    if (dst.GetRowLength() == src.GetRowLength() && dst.GetByteLength() == src.GetByteLength()) {
        std::memcpy(dst.GetPixels(), src.GetPixels(), src.GetByteLength());
        return;
    }
    const size_t rowBytes = static_cast<size_t>(src.GetWidth()) * src.GetBytesPerPixel();
    for (uint32_t row = 0; row < src.GetHeight(); ++row) {
        std::memcpy(dst.PixelAddress(0, row), src.PixelAddress(0, row), rowBytes);
    }
}

}  // namespace

bool ZGBitmapTransform::FastBlitToBitmap(ZGBitmapBase& dst, const ZGBitmapBase& src,
                                         const ZGPoint& dstAt, const ZGPoint& srcAt,
                                         const ZGSize& size) {
    if (!dst.HasPixels() || !src.HasPixels() || dst.GetBytesPerPixel() != src.GetBytesPerPixel()) {
        return false;
    }
    const int64_t dx = ZGRoundToPixel(dstAt.x);
    const int64_t dy = ZGRoundToPixel(dstAt.y);
    const int64_t sx = ZGRoundToPixel(srcAt.x);
    const int64_t sy = ZGRoundToPixel(srcAt.y);
    const int64_t w = ZGRoundToPixel(size.width);
    const int64_t h = ZGRoundToPixel(size.height);

    ZGNativePortFlush(src.GetPort());
    ZGNativePortFlush(dst.GetPort());
    // The size is truncated here but rounded for w and h: a width of 100.6 over two pictures 100
    // wide still counts as whole, while the general path would clip 101 to 100.
    if (dx == 0 && dy == 0 && sx == 0 && sy == 0 && dst.GetWidth() == src.GetWidth() &&
        dst.GetHeight() == src.GetHeight() && std::trunc(size.width) == src.GetWidth() &&
        std::trunc(size.height) == src.GetHeight()) {
        CopyWhole(dst, src);
        ZGNativePortMarkDirty(dst.GetPort());
        return true;
    }
    const uint32_t bpp = src.GetBytesPerPixel();
    if (!IsCopiedPixelSize(bpp)) return true;

    // The offsets k with both srcAt + k and dstAt + k inside their pictures.
    const int64_t kx0 = std::max<int64_t>({0, -dx, -sx});
    const int64_t ky0 = std::max<int64_t>({0, -dy, -sy});
    const int64_t kx1 =
        std::min<int64_t>({w, int64_t{dst.GetWidth()} - dx, int64_t{src.GetWidth()} - sx});
    const int64_t ky1 =
        std::min<int64_t>({h, int64_t{dst.GetHeight()} - dy, int64_t{src.GetHeight()} - sy});
    if (kx1 <= kx0 || ky1 <= ky0) return true;

    // Used only after clipping, when the sums are inside the pictures and so not negative.
    const auto column = [](int64_t v) { return static_cast<uint32_t>(v); };
    uint8_t* to = dst.PixelAddress(column(dx + kx0), column(dy + ky0));
    const uint8_t* from = src.PixelAddress(column(sx + kx0), column(sy + ky0));
    if (to == from) return true;

    const size_t rowBytes = static_cast<size_t>(kx1 - kx0) * bpp;
    const int64_t rows = ky1 - ky0;
    // Within one memory, a source before the destination is copied from the last row up, so
    // that no row is overwritten before it is read; memmove takes care of each row.
    const bool backwards = dst.GetPixels() == src.GetPixels() && from < to;
    // Moving three rows down by one copies row 2 to 3, then 1 to 2, then 0 to 1; from the top, row
    // 0 would be repeated in all of them.
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t k = backwards ? rows - 1 - i : i;
        std::memmove(dst.PixelAddress(column(dx + kx0), column(dy + ky0 + k)),
                     src.PixelAddress(column(sx + kx0), column(sy + ky0 + k)), rowBytes);
    }
    ZGNativePortMarkDirty(dst.GetPort());
    return true;
}

bool ZGBitmapTransform::FastBlitToSelf(ZGBitmapBase& bitmap, const ZGPoint& dstAt,
                                       const ZGPoint& srcAt, const ZGSize& size) {
    return FastBlitToBitmap(bitmap, bitmap, dstAt, srcAt, size);
}

bool ZGBitmapTransform::FastBlitToContext(const ZGContext& ctx, const ZGBitmapBase& bitmap,
                                          const ZGPoint& p, const ZGPoint& q, const ZGSize&) {
    if (!bitmap.HasPixels()) return false;
    if (ctx.port == nullptr) return true;
    // The whole image is drawn, shifted so that q falls on p; the size does not limit it. With p.x
    // = 10 and q.x = 3 it starts at 7.
    const double x = static_cast<double>(ZGRoundToPixel(p.x)) - ZGRoundToPixel(q.x);
    const double y = static_cast<double>(ZGRoundToPixel(p.y)) - ZGRoundToPixel(q.y);
    ZGNativeImagePtr snapshot;
    const ZGNativeImage* image = bitmap.IsBitmapCacheUsed() ? bitmap.GetCachedImage() : nullptr;
    if (image == nullptr) {
        snapshot = ZGNativeImageCreateFromPort(bitmap.GetPort());
        image = snapshot.get();
    }
    if (image == nullptr) return true;
    ZGNativeImageDrawInPort(ctx.port, *image, x, y);
    // Must follow the drawing: image points into snapshot, and KeepCachedImage releases it when
    // the cache is off.
    if (snapshot != nullptr) bitmap.KeepCachedImage(std::move(snapshot));
    return true;
}

bool ZGBitmapTransform::FastRotate90(ZGBitmapBase& dst, const ZGBitmapBase& src) {
    // Separate memory is required, because pixels are written straight to their new place and a
    // shared buffer would lose some before they are read.
    if (!dst.HasPixels() || !src.HasPixels() || dst.GetPort() == src.GetPort() ||
        dst.GetPixels() == src.GetPixels() || dst.GetBytesPerPixel() != src.GetBytesPerPixel() ||
        !IsCopiedPixelSize(src.GetBytesPerPixel())) {
        return false;
    }
    const uint32_t m = std::min(dst.GetHeight(), src.GetWidth());
    const uint32_t n = std::min(dst.GetWidth(), src.GetHeight());
    const uint32_t bpp = src.GetBytesPerPixel();
    ZGNativePortFlush(src.GetPort());
    ZGNativePortFlush(dst.GetPort());
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < m; ++j) {
            // Source column j of row i goes to column i, row m - 1 - j: a counter-clockwise
            // quarter turn. With a source 3 wide and 2 high and a destination 2 by 3, m = 3, so
            // the top-right pixel (2, 0) goes to (0, 0) and the top-left to (0, 2).
            std::memcpy(dst.PixelAddress(i, m - 1 - j), src.PixelAddress(j, i), bpp);
        }
    }
    ZGNativePortMarkDirty(dst.GetPort());
    return true;
}
