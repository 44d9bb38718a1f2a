#pragma once

#include <memory>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/images/ZGBitmap.h"

// A pixel buffer placed at a whole-pixel position in its owner's coordinates (y up): a bitmap
// whose lower-left pixel lies at the origin. Views keep one per drawing level as backing store,
// move and resize it with the visible area, scroll its pixels instead of redrawing, copy pixels
// between levels and paint it into the window's context. Every operation here that changes pixels
// drops the bitmap's cached image, so that the next paint takes a fresh one.
//
// The buffer's bounds are (origin.x, origin.y, origin.x + width, origin.y + height). The context,
// ClearPixelsRect, the copies and the drawing use the owner's y-up coordinates; ScrollBitmapBy
// counts its y offset in memory rows from the top of the picture.
class ZGOffScreen {
public:
    // Origin (0, 0) and a bitmap without pixels.
    ZGOffScreen();
    // The four coordinates of r pixel-rounded; when x0 < x1 and y0 < y1, a bitmap of
    // (x1 − x0) × (y1 − y0) pixels, zero-filled when asked, at origin (x0, y0). Otherwise (or when
    // the bitmap cannot be made) no pixels, and for an empty r the origin (0, 0).
    ZGOffScreen(const ZGRect& r, bool zeroFill);
    ~ZGOffScreen();
    ZGOffScreen(const ZGOffScreen&) = delete;
    ZGOffScreen& operator=(const ZGOffScreen&) = delete;

    // Whether the bitmap has no pixels.
    bool IsEmpty() const;
    // The position of the lower-left pixel in the owner's coordinates, whole numbers.
    ZGPoint GetOrigin() const { return fOrigin; }
    // (width, height) in pixels; (0, 0) without pixels.
    ZGSize BitmapSize() const;
    // (origin, origin + size).
    ZGRect BitmapBounds() const;
    // The bitmap, for reading its pixels; owned by the buffer and replaced by ResizeBitmap.
    const ZGBitmap& GetBitmap() const { return *fBitmap; }

    // The bitmap's image cache (see ZGBitmapBase): while it is on, the image that a paint takes
    // of the pixels is kept for the next paints. The operations here that change pixels let it go
    // themselves; whoever changes pixels otherwise calls InvalidateBitmapCache.
    bool IsBitmapCacheUsed() const { return fBitmap->IsBitmapCacheUsed(); }
    void SetBitmapCacheUsed(bool on) { fBitmap->SetBitmapCacheUsed(on); }
    void InvalidateBitmapCache() const { fBitmap->InvalidateBitmapCache(); }

    // Moves and resizes the buffer to r with its coordinates pixel-rounded. False when the bounds
    // stay as they are, or when only the origin moves (the pixels are kept). Otherwise true: a new
    // bitmap of the new size (zero-filled when asked; no pixels for a side of 0 or less) with the
    // old one's cache setting; the old pixels are lost.
    bool ResizeBitmap(const ZGRect& r, bool zeroFill);

    // A context over the bitmap (width × height) whose transform is the translation by −origin,
    // so that drawing in the owner's coordinates lands on the right pixels. A context without
    // port when there are no pixels. The buffer (and its current bitmap) must outlive it. As the
    // context is taken to draw, the cached image is let go; drawing through it again after a
    // paint needs InvalidateBitmapCache.
    ZGContext GetContextOfBitmap() const;

    // Zero every pixel, or set every pixel to c.
    void ClearPixels();
    void ClearPixels(ZGColor c);
    // Sets the pixels of r (owner's coordinates, rounded, clipped to the bounds) to c.
    void ClearPixelsRect(ZGColor c, const ZGRect& r);

    // Shifts the pixels within the buffer: the pixel at memory column x + dx, row y + dy (rows
    // from the top, offsets pixel-rounded) moves to column x, row y, so that in the owner's terms
    // the picture moves by (−dx, +dy). Pixels that no source covers keep their old content. False
    // when there are no pixels or dx = dy = 0; true otherwise.
    bool ScrollBitmapBy(double dx, double dy);

    // Copies every pixel of other that lies within this buffer's bounds to the same position in
    // the owner's coordinates. False when other is null or either buffer has no pixels; true
    // otherwise, whatever was copied.
    bool CopyFromBitmap(const ZGOffScreen* other);
    // The same for the pixels of other within r (owner's coordinates, pixel-rounded). False also
    // when r has no area or does not meet other's bounds.
    bool CopyFromBitmap(const ZGOffScreen* other, const ZGRect& r);

    // Draws the whole picture into the port of ctx with its lower-left corner at the origin, in
    // the port's own user space: the context's transform, clip, alpha and colour factor do not
    // apply (ZGBitmapTransform::FastBlitToContext). False when there are no pixels.
    bool DrawToContext(const ZGContext& ctx) const;
    // The same, when r meets the bounds: r decides whether the picture is drawn, not how much of
    // it. False when there are no pixels or r does not meet the bounds.
    bool DrawToContext(const ZGContext& ctx, const ZGRect& r) const;

private:
    // Where the top-left pixel of the whole-pixel rectangle q (owner's coordinates) lies in this
    // buffer's memory: column from the left, row from the top.
    ZGPoint MemoryTopLeft(const ZGRect& q) const;

    std::unique_ptr<ZGBitmap> fBitmap;
    ZGPoint fOrigin;
};
