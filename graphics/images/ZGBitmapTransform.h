#pragma once

#include "graphics/geometry/ZGPoint.h"

class ZGBitmapBase;
class ZGContext;

// Fast pixel copies between bitmaps. Points and sizes are in memory coordinates: columns from the
// left, rows from the top (row 0 is the first memory row); they are pixel-rounded.
class ZGBitmapTransform {
public:
    // Copies the rectangle of the given size at srcAt in src to dstAt in dst: exactly the offsets
    // k (0 ≤ k < size) for which srcAt + k lies in src and dstAt + k in dst. False when either
    // bitmap has no pixels or their pixel sizes differ; true otherwise, whatever is copied. Two
    // bitmaps of one size copied whole at (0, 0) go in one block when their rows and lengths
    // match, row by row otherwise, and not at all when they share their port or memory.
    static bool FastBlitToBitmap(ZGBitmapBase& dst, const ZGBitmapBase& src, const ZGPoint& dstAt,
                                 const ZGPoint& srcAt, const ZGSize& size);
    // FastBlitToBitmap within one bitmap; overlapping areas come out as if copied through a
    // separate buffer.
    static bool FastBlitToSelf(ZGBitmapBase& bitmap, const ZGPoint& dstAt, const ZGPoint& srcAt,
                               const ZGSize& size);
    // Draws the bitmap's whole picture into the context's port, blended over what is there, with
    // its lower-left corner at (pixel-rounded p) − (pixel-rounded q) of the port's own user space:
    // the context's transform, clip, alpha and colour factor do not apply, and the size is not
    // used. The picture is the bitmap's kept image when its cache is on and has one, else a new
    // snapshot, kept when the cache is on. False when the bitmap has no pixels; true otherwise,
    // even when the context has no port.
    static bool FastBlitToContext(const ZGContext& ctx, const ZGBitmapBase& bitmap,
                                  const ZGPoint& p, const ZGPoint& q, const ZGSize& size);
    // Writes src turned a quarter turn counter-clockwise into dst: with m = min(dst height,
    // src width) and n = min(dst width, src height), dst (column i, row m − 1 − j) takes src
    // (column j, row i) for i < n, j < m. False when either has no pixels, both share one port or
    // one memory, or their pixel sizes differ or are not 1, 2 or 4 bytes; true otherwise.
    static bool FastRotate90(ZGBitmapBase& dst, const ZGBitmapBase& src);
};
