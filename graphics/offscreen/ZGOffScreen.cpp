/*
 * Keeps a bitmap together with the whole-pixel origin that places it in its owner's y-up
 * coordinates, and translates between the two for clearing, copying, scrolling and painting. The
 * bitmap object exists from construction on, even without pixels, which is why methods dereference
 * it unchecked. Methods that alter pixels drop the cached image first. A resize may swap the
 * bitmap itself, so references and contexts taken earlier must not be used afterwards.
 */
#include "graphics/offscreen/ZGOffScreen.h"

#include <algorithm>
#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmapTransform.h"

namespace {

// r with each coordinate pixel-rounded.
ZGRect RoundedRect(const ZGRect& r) {
    // Edges are rounded separately, rather than origin and size, so rectangles that share an edge
    // still share it after rounding.
    return ZGRect{
        static_cast<double>(ZGRoundToPixel(r.x0)), static_cast<double>(ZGRoundToPixel(r.y0)),
        static_cast<double>(ZGRoundToPixel(r.x1)), static_cast<double>(ZGRoundToPixel(r.y1))};
}

// A bitmap of the size of the rounded rectangle r; without pixels when a side is 0 or less.
std::unique_ptr<ZGBitmap> MakeBitmap(const ZGRect& r, bool zeroFill) {
    // Catches inverted rectangles too; without it a negative difference would wrap to a huge
    // unsigned side below.
    if (r.IsEmpty()) return std::make_unique<ZGBitmap>();
    // Rounded coordinates lie within 32 bits, so their differences fit in 32 unsigned bits.
    const auto side = [](double from, double to) {
        return static_cast<uint32_t>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
    };
    return std::make_unique<ZGBitmap>(side(r.x0, r.x1), side(r.y0, r.y1),
                                      zeroFill ? kZGBitmapOptionZeroFill : 0);
}

// The corners come out crossed when the rectangles do not meet, so callers test IsEmpty before
// using the result.
ZGRect Intersection(const ZGRect& a, const ZGRect& b) {
    return ZGRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                  std::min(a.y1, b.y1)};
}

}  // namespace

ZGOffScreen::ZGOffScreen() : fBitmap(std::make_unique<ZGBitmap>()) {}

ZGOffScreen::ZGOffScreen(const ZGRect& r, bool zeroFill) {
    const ZGRect rounded = RoundedRect(r);
    fBitmap = MakeBitmap(rounded, zeroFill);
    if (!rounded.IsEmpty()) fOrigin = ZGPoint{rounded.x0, rounded.y0};
}

ZGOffScreen::~ZGOffScreen() = default;

bool ZGOffScreen::IsEmpty() const {
    return !fBitmap->HasPixels();
}

ZGSize ZGOffScreen::BitmapSize() const {
    return ZGSize{static_cast<double>(fBitmap->GetWidth()),
                  static_cast<double>(fBitmap->GetHeight())};
}

ZGRect ZGOffScreen::BitmapBounds() const {
    const ZGSize size = BitmapSize();
    return ZGRect{fOrigin.x, fOrigin.y, fOrigin.x + size.width, fOrigin.y + size.height};
}

bool ZGOffScreen::ResizeBitmap(const ZGRect& r, bool zeroFill) {
    const ZGRect rounded = RoundedRect(r);
    if (rounded == BitmapBounds()) return false;
    fOrigin = ZGPoint{rounded.x0, rounded.y0};
    // Compared after the origin is stored, so a pure move keeps the bitmap: going from (0, 0, 100,
    // 50) to (10, 0, 110, 50) changes only fOrigin.
    if (ZGSize{rounded.Width(), rounded.Height()} == BitmapSize()) return false;
    // Read before the replacement, since the setting lives in the bitmap about to be destroyed.
    const bool cacheUsed = IsBitmapCacheUsed();
    fBitmap = MakeBitmap(rounded, zeroFill);
    fBitmap->SetBitmapCacheUsed(cacheUsed);
    return true;
}

ZGContext ZGOffScreen::GetContextOfBitmap() const {
    InvalidateBitmapCache();
    ZGContext ctx = fBitmap->GetContextOfBitmap();
    ctx.transform = ZGAffineTransformMakeTranslation(-fOrigin.x, -fOrigin.y);
    return ctx;
}

void ZGOffScreen::ClearPixels() {
    InvalidateBitmapCache();
    fBitmap->ClearPixels();
}

void ZGOffScreen::ClearPixels(ZGColor c) {
    InvalidateBitmapCache();
    fBitmap->ClearPixels(c);
}

void ZGOffScreen::ClearPixelsRect(ZGColor c, const ZGRect& r) {
    InvalidateBitmapCache();
    // Subtracting the origin is enough here: the rectangle stays y-up, while the copies need
    // MemoryTopLeft's flip.
    fBitmap->ClearPixelsRect(
        c, ZGRect{r.x0 - fOrigin.x, r.y0 - fOrigin.y, r.x1 - fOrigin.x, r.y1 - fOrigin.y});
}

bool ZGOffScreen::ScrollBitmapBy(double dx, double dy) {
    if (IsEmpty() || (dx == 0 && dy == 0)) return false;
    InvalidateBitmapCache();
    return ZGBitmapTransform::FastBlitToSelf(*fBitmap, kZGNullPoint, ZGPoint{dx, dy}, BitmapSize());
}

bool ZGOffScreen::CopyFromBitmap(const ZGOffScreen* other) {
    if (other == nullptr || IsEmpty() || other->IsEmpty()) return false;
    InvalidateBitmapCache();
    return ZGBitmapTransform::FastBlitToBitmap(*fBitmap, *other->fBitmap,
                                               MemoryTopLeft(other->BitmapBounds()), kZGNullPoint,
                                               other->BitmapSize());
}

bool ZGOffScreen::CopyFromBitmap(const ZGOffScreen* other, const ZGRect& r) {
    if (other == nullptr || IsEmpty() || other->IsEmpty() || r.IsEmpty()) return false;
    const ZGRect q = Intersection(RoundedRect(r), other->BitmapBounds());
    if (q.IsEmpty()) return false;
    InvalidateBitmapCache();
    // The same q is located twice: in this buffer for the destination, in other for the source.
    return ZGBitmapTransform::FastBlitToBitmap(*fBitmap, *other->fBitmap, MemoryTopLeft(q),
                                               other->MemoryTopLeft(q),
                                               ZGSize{q.Width(), q.Height()});
}

bool ZGOffScreen::DrawToContext(const ZGContext& ctx) const {
    return ZGBitmapTransform::FastBlitToContext(ctx, *fBitmap, fOrigin, kZGNullPoint, BitmapSize());
}

bool ZGOffScreen::DrawToContext(const ZGContext& ctx, const ZGRect& r) const {
    if (IsEmpty() || Intersection(r, BitmapBounds()).IsEmpty()) return false;
    return DrawToContext(ctx);
}

ZGPoint ZGOffScreen::MemoryTopLeft(const ZGRect& q) const {
    // Rows count down from the top edge, fOrigin.y + height. With origin (10, 20) and height 100,
    // q = (15, 30, 40, 50) gives column 5 and row 120 − 50 = 70.
    return ZGPoint{q.x0 - fOrigin.x, fOrigin.y + BitmapSize().height - q.y1};
}
