#include "graphics/images/ZGScaledImageCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <unordered_map>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/paths/ZGPath.h"

namespace {

bool ScaledCopyIsFinite(const ZGAffineTransform& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The corners of a picture of width × height pixels.
std::array<ZGPoint, 4> ScaledCopyCorners(double width, double height) {
    return {ZGPoint{0.0, 0.0}, ZGPoint{width, 0.0}, ZGPoint{0.0, height}, ZGPoint{width, height}};
}

}  // namespace

struct ZGScaledImageCache::Store {
    // Device pixels of a port: columns left ≤ x < right and rows top ≤ y < bottom, rows counted
    // down from the top one, all whole numbers.
    struct Pixels {
        double left = 0.0;
        double top = 0.0;
        double right = 0.0;
        double bottom = 0.0;

        bool IsEmpty() const { return !(right > left) || !(bottom > top); }
        double Width() const { return right - left; }
        double Height() const { return bottom - top; }
        // The bytes of a copy of these pixels, 4 a pixel (as a double: a zoomed picture's pixels
        // may be far beyond any size).
        double Bytes() const { return IsEmpty() ? 0.0 : Width() * Height() * 4.0; }
        // Whether a bitmap can hold them and they take at most bytes.
        bool FitsIn(double bytes) const {
            return !IsEmpty() && Width() <= kZGNativePortMaxSide &&
                   Height() <= kZGNativePortMaxSide && Bytes() <= bytes;
        }
        Pixels Within(const Pixels& limits) const {
            return Pixels{std::max(left, limits.left), std::max(top, limits.top),
                          std::min(right, limits.right), std::min(bottom, limits.bottom)};
        }
        // These pixels' place moved by (dx, dy), whole numbers or not.
        Pixels Moved(double dx, double dy) const {
            return Pixels{left + dx, top + dy, right + dx, bottom + dy};
        }
        // Whether these pixels, moved by (dx, dy), hold every one of the other's.
        bool HoldsMoved(const Pixels& other, double dx, double dy) const {
            return left + dx <= other.left && top + dy <= other.top && right + dx >= other.right &&
                   bottom + dy >= other.bottom;
        }
    };

    // One owner's copy of its picture.
    struct Copy {
        const void* owner = nullptr;
        // The pixels the draw gave, in the port's order.
        ZGImage pixels;
        // What they were made for: the map from the picture's memory pixels (rows down from its
        // top row) to the device pixels (rows down from the port's top row), the device pixels
        // they hold, the picture's size, the quality and the context's flags.
        ZGAffineTransform device;
        Pixels held;
        // The device pixels the whole picture reached.
        Pixels whole;
        uint32_t sourceWidth = 0;
        uint32_t sourceHeight = 0;
        ZGImageQuality quality = kZGImageQualityDefault;
        uint32_t flags = 0;
        size_t bytes = 0;
    };
    using CopyList = std::list<Copy>;

    // An owner's copies, most recently drawn first: as many as the views drawing its picture
    // need, since only the budget bounds them.
    struct Owner {
        std::vector<CopyList::iterator> copies;

        void Remove(CopyList::iterator copy) {
            const auto at = std::find(copies.begin(), copies.end(), copy);
            if (at != copies.end()) copies.erase(at);
        }
        // The copy becomes the most recently drawn.
        void PutFirst(CopyList::iterator copy) {
            Remove(copy);
            copies.insert(copies.begin(), copy);
        }
    };

    // The device pixels that the picture's rectangle reaches under device, its edges first moved
    // inwards by slack.
    static Pixels TouchedPixels(const ZGAffineTransform& device, double width, double height,
                                double slack) {
        double x0 = HUGE_VAL;
        double y0 = HUGE_VAL;
        double x1 = -HUGE_VAL;
        double y1 = -HUGE_VAL;
        for (const ZGPoint& corner : ScaledCopyCorners(width, height)) {
            const ZGPoint p = ZGAffineTransformApply(device, corner);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return Pixels{std::floor(x0 + slack), std::floor(y0 + slack), std::ceil(x1 - slack),
                      std::ceil(y1 - slack)};
    }

    // The pixels a new copy holds: the whole picture (whole) when it fits in a copy's share of
    // the budget; else the port with a margin of a port's size on each side, or of fewer eighths
    // of it, within the picture; else the part shown alone, within the whole budget. Empty when
    // not even that fits.
    static Pixels HeldPixels(const Pixels& whole, const Pixels& port, double budget) {
        const double share = budget / static_cast<double>(kCopyShareDivisor);
        if (whole.FitsIn(share)) return whole;
        constexpr int kEighths = 8;
        for (int eighths = kEighths; eighths > 0; --eighths) {
            const double mx = std::floor(port.Width() * eighths / kEighths);
            const double my = std::floor(port.Height() * eighths / kEighths);
            const Pixels around =
                Pixels{port.left - mx, port.top - my, port.right + mx, port.bottom + my}.Within(
                    whole);
            if (around.FitsIn(share)) return around;
        }
        const Pixels shown = whole.Within(port);
        return shown.FitsIn(budget) ? shown : Pixels{};
    }

    // How a copy serves a draw: moved by (dx, dy) device pixels, whole numbers when whole.
    struct Move {
        double dx = 0.0;
        double dy = 0.0;
        bool whole = true;
    };

    // Whether a picture of the size lands under device where the copy put it, moved by (dx, dy):
    // the maps are affine, so within the tolerance at the corners is within it everywhere.
    static bool LandsMoved(const Copy& copy, const ZGAffineTransform& device, uint32_t width,
                           uint32_t height, double dx, double dy) {
        for (const ZGPoint& corner : ScaledCopyCorners(width, height)) {
            const ZGPoint now = ZGAffineTransformApply(device, corner);
            const ZGPoint then = ZGAffineTransformApply(copy.device, corner);
            if (!(std::fabs(now.x - then.x - dx) <= kPixelTolerance) ||
                !(std::fabs(now.y - then.y - dy) <= kPixelTolerance)) {
                return false;
            }
        }
        return true;
    }

    // Whether the copy serves a draw of a picture of the size under device that needs the
    // pixels needed, and how it moves: by whole device pixels when the picture lands so, else by
    // the fraction of a pixel that a page step, an end held at the Score's end or a zoom back to
    // the same scale leaves, as long as the picture keeps its size in device pixels.
    static bool Serves(const Copy& copy, const ZGAffineTransform& device, uint32_t width,
                       uint32_t height, ZGImageQuality quality, uint32_t flags,
                       const Pixels& needed, Move* move) {
        if (copy.sourceWidth != width || copy.sourceHeight != height || copy.quality != quality ||
            copy.flags != flags) {
            return false;
        }
        const double dx = device.tx - copy.device.tx;
        const double dy = device.ty - copy.device.ty;
        if (LandsMoved(copy, device, width, height, std::round(dx), std::round(dy))) {
            *move = Move{std::round(dx), std::round(dy), true};
        } else if (LandsMoved(copy, device, width, height, dx, dy)) {
            *move = Move{dx, dy, false};
        } else {
            return false;
        }
        // Past the picture's own edges the copy has nothing to show, moved or not.
        return copy.held.HoldsMoved(needed.Within(copy.whole.Moved(move->dx, move->dy)), move->dx,
                                    move->dy);
    }

    // The map that places the source's pixels where placed puts the picture's: reduced ones
    // enlarged by their factor from the picture's top left corner (its upright rows run up).
    // The last pixels of a side that the factor does not divide stand for less than a block:
    // ctx is clipped to the picture's edges, which they would overhang.
    static ZGAffineTransform Enlarged(const SourcePicture& source, uint32_t width, uint32_t height,
                                      const ZGAffineTransform& placed, ZGContext* ctx) {
        if (source.factor == 1) return placed;
        const double factor = source.factor;
        const double enlargedWidth = factor * source.image->GetWidth();
        const double enlargedHeight = factor * source.image->GetHeight();
        if (enlargedWidth > width || enlargedHeight > height) {
            ZGPath edges;
            edges.AddRect(ZGRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)},
                          true);
            edges.ApplyTransform(placed);
            ctx->SetClipPath(edges);
        }
        return ZGAffineTransformConcat(
            ZGAffineTransform{factor, 0.0, 0.0, factor, 0.0, height - enlargedHeight}, placed);
    }

    // The quality that the source is drawn with for a copy of the given scale. Cairo's best
    // filter widens its kernel with the reduction, up to 16 pixels a side, so that a reduced
    // picture still shrunk to a sixth costs ten times the whole picture's draw; its pixels are
    // already the averages of their blocks, and the box filter averages them again at a tenth of
    // that cost. Above half its size, and for a whole picture, the quality asked.
    static ZGImageQuality ReducedQuality(const SourcePicture& source, double scale,
                                         ZGImageQuality quality) {
        const bool shrunkByHalf = source.factor > 1 && source.factor * scale < 0.5;
        return shrunkByHalf && quality >= kZGImageQualityHigh ? kZGImageQualityDefault : quality;
    }

    // Most recently drawn first.
    CopyList copies;
    std::unordered_map<const void*, Owner> owners;
    size_t budget = kDefaultBudget;
    size_t bytes = 0;
    uint64_t made = 0;

    void Drop(CopyList::iterator copy) {
        const auto owner = owners.find(copy->owner);
        if (owner != owners.end()) {
            owner->second.Remove(copy);
            if (owner->second.copies.empty()) owners.erase(owner);
        }
        bytes -= copy->bytes;
        copies.erase(copy);
    }
    // Drops the least recently drawn copies until bytes more fit in the budget.
    void MakeRoom(size_t more) {
        while (!copies.empty() && bytes + more > budget) Drop(std::prev(copies.end()));
    }
};

constinit ZGScaledImageCache ZGScaledImageCache::sShared;

ZGScaledImageCache::Store& ZGScaledImageCache::TheStore() {
    if (fStore == nullptr) fStore = new Store;
    return *fStore;
}

bool ZGScaledImageCache::DrawImage(const void* owner, const ZGContext& ctx, const ZGImage& image,
                                   const ZGPoint& at, const ZGAffineTransform& t,
                                   ZGImageQuality quality) {
    return DrawImage(
        owner, ctx, image.GetWidth(), image.GetHeight(),
        [&image](double) {
            return SourcePicture{&image, 1};
        },
        at, t, quality);
}

bool ZGScaledImageCache::DrawImage(const void* owner, const ZGContext& ctx, uint32_t width,
                                   uint32_t height, const PictureSource& picture, const ZGPoint& at,
                                   const ZGAffineTransform& t, ZGImageQuality quality) {
    const auto direct = [&] { return ctx.DrawImage(*picture(1.0).image, at, t, quality); };
    // A colour factor blends the picture with a mode that is not linear in its alpha: its
    // antialiased edges would not blend in two steps as they do in one.
    if (width == 0 || height == 0 || ctx.port == nullptr || !(ctx.alpha >= kZGContextMinAlpha) ||
        ctx.colorFactor != 1.0) {
        return direct();
    }
    const ZGNativePortPixels port = ZGNativePortGetPixels(ctx.port);
    const double scale = ZGNativePortGetScale(ctx.port);
    if (port.data == nullptr || port.bitsPerPixel != 32 || !(scale > 0.0)) return direct();
    const auto portWidth = static_cast<double>(port.width);
    const auto portHeight = static_cast<double>(port.height);
    const Store::Pixels portPixels{0.0, 0.0, portWidth, portHeight};
    // The port's user space (y up) onto its pixels (rows down), as the port was made.
    const ZGAffineTransform userToDevice{scale, 0.0, 0.0, -scale, 0.0, portHeight};
    const ZGAffineTransform toUser = ZGAffineTransformConcat(
        ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(at.x, at.y), t), ctx.transform);
    // The picture's rows run down from its top row, which the draw puts at the top.
    const ZGAffineTransform pictureRows{1.0, 0.0, 0.0, -1.0, 0.0, static_cast<double>(height)};
    const ZGAffineTransform device =
        ZGAffineTransformConcat(ZGAffineTransformConcat(pictureRows, toUser), userToDevice);
    // The copy goes back through the context's own transform, so that its clip applies as it
    // applies to the picture.
    const ZGAffineTransform fromUser = ZGAffineTransformInvert(ctx.transform);
    if (!ScaledCopyIsFinite(device) || !ScaledCopyIsFinite(fromUser) ||
        fromUser == kZGNullAffineTransform || device.a * device.d - device.b * device.c == 0.0) {
        return direct();
    }
    const Store::Pixels needed =
        Store::TouchedPixels(device, width, height, kPixelTolerance).Within(portPixels);
    // Nothing of the picture lands on the port (a photo just beside the strip that a scroll
    // brings in): nothing to draw, and no reason to ask for pixels that its holder may have let
    // go, which would decode its file again for nothing.
    if (needed.IsEmpty()) return true;

    Store& store = TheStore();
    Store::CopyList::iterator copy = store.copies.end();
    Store::Move move;
    // Every copy is looked at: the first may be another view's, scrolled elsewhere, while the
    // second serves this one; one moved by whole pixels, copied pixel for pixel, is preferred.
    if (const auto found = store.owners.find(owner); found != store.owners.end()) {
        for (const Store::CopyList::iterator candidate : found->second.copies) {
            Store::Move candidateMove;
            if (Store::Serves(*candidate, device, width, height, quality, ctx.flags, needed,
                              &candidateMove) &&
                (copy == store.copies.end() || (candidateMove.whole && !move.whole))) {
                copy = candidate;
                move = candidateMove;
                if (move.whole) break;
            }
        }
    }
    if (copy == store.copies.end()) {
        const Store::Pixels whole = Store::TouchedPixels(device, width, height, 0.0);
        const Store::Pixels held =
            Store::HeldPixels(whole, portPixels, static_cast<double>(store.budget));
        if (held.IsEmpty()) return direct();
        Store::Copy made;
        made.owner = owner;
        made.device = device;
        made.held = held;
        made.whole = whole;
        made.sourceWidth = width;
        made.sourceHeight = height;
        made.quality = quality;
        made.flags = ctx.flags;
        made.bytes = static_cast<size_t>(held.Bytes());
        const auto copyWidth = static_cast<uint32_t>(held.right - held.left);
        const auto copyHeight = static_cast<uint32_t>(held.bottom - held.top);
        {
            const ZGBitmap bitmap(copyWidth, copyHeight, kZGBitmapOptionZeroFill);
            ZGContext drawing = bitmap.GetContextOfBitmap();
            drawing.flags = ctx.flags;
            // The picture's pixels land where they land in the port, moved by the copy's corner:
            // the filter takes the same samples.
            const ZGAffineTransform bitmapRows{1.0,  0.0, 0.0,
                                               -1.0, 0.0, static_cast<double>(copyHeight)};
            const ZGAffineTransform placed = ZGAffineTransformConcat(
                ZGAffineTransformConcat(ZGAffineTransformConcat(toUser, userToDevice),
                                        ZGAffineTransformMakeTranslation(-held.left, -held.top)),
                bitmapRows);
            // The copy takes no more of the picture's pixels than it has along each of the
            // picture's sides (within the tolerance across the picture).
            const double least = std::max(
                std::hypot(device.a, device.b) - kPixelTolerance / static_cast<double>(width),
                std::hypot(device.c, device.d) - kPixelTolerance / static_cast<double>(height));
            const SourcePicture source = picture(std::clamp(least, 0.0, 1.0));
            if (!bitmap.HasPixels() || source.image->IsEmpty()) return direct();
            if (!drawing.DrawImage(*source.image, ZGPoint{0.0, 0.0},
                                   Store::Enlarged(source, width, height, placed, &drawing),
                                   Store::ReducedQuality(source, least, quality))) {
                return direct();
            }
            made.pixels.SetupFromBitmap(bitmap);
        }
        if (made.pixels.IsEmpty()) return direct();
        store.MakeRoom(made.bytes);
        store.copies.push_front(std::move(made));
        copy = store.copies.begin();
        store.bytes += copy->bytes;
        ++store.made;
        move = Store::Move{};
    } else {
        store.copies.splice(store.copies.begin(), store.copies, copy);
    }
    // Dropping may have erased the owner's record.
    store.owners[owner].PutFirst(copy);

    // The copy's memory pixels onto the device pixels it was made for, moved: its rows (down)
    // onto the upright copy that DrawImage takes, then device to user space, then back through
    // the context's transform, which DrawImage applies again.
    const auto copyHeight = static_cast<double>(copy->pixels.GetHeight());
    const ZGAffineTransform copyRows{1.0, 0.0, 0.0, -1.0, 0.0, copyHeight};
    const ZGAffineTransform deviceToUser{1.0 / scale,  0.0, 0.0,
                                         -1.0 / scale, 0.0, portHeight / scale};
    const ZGAffineTransform back = ZGAffineTransformConcat(
        ZGAffineTransformConcat(ZGAffineTransformConcat(copyRows, ZGAffineTransformMakeTranslation(
                                                                      copy->held.left + move.dx,
                                                                      copy->held.top + move.dy)),
                                deviceToUser),
        fromUser);
    // One copy pixel per device pixel: moved by whole pixels, the nearest sample is the pixel
    // itself; moved by a fraction, each device pixel blends the two copy pixels it straddles
    // along each axis (bilinear), so that the picture stands at its place, not rounded to it.
    return ctx.DrawImage(copy->pixels, ZGPoint{0.0, 0.0}, back,
                         move.whole ? kZGImageQualityLow : kZGImageQualityDefault);
}

void ZGScaledImageCache::DropCopies(const void* owner) {
    if (fStore == nullptr) return;
    const auto found = fStore->owners.find(owner);
    if (found == fStore->owners.end()) return;
    // Drop erases the record with the last copy.
    const std::vector<Store::CopyList::iterator> copies = found->second.copies;
    for (const Store::CopyList::iterator copy : copies) fStore->Drop(copy);
}

void ZGScaledImageCache::SetBudget(size_t bytes) {
    Store& store = TheStore();
    store.budget = bytes;
    store.MakeRoom(0);
}

size_t ZGScaledImageCache::GetBudget() const {
    return fStore != nullptr ? fStore->budget : kDefaultBudget;
}

size_t ZGScaledImageCache::GetBytes() const {
    return fStore != nullptr ? fStore->bytes : 0;
}

uint32_t ZGScaledImageCache::GetCopyCount() const {
    return fStore != nullptr ? static_cast<uint32_t>(fStore->copies.size()) : 0;
}

uint32_t ZGScaledImageCache::GetCopyCount(const void* owner) const {
    if (fStore == nullptr) return 0;
    const auto found = fStore->owners.find(owner);
    return found != fStore->owners.end() ? static_cast<uint32_t>(found->second.copies.size()) : 0;
}

uint64_t ZGScaledImageCache::GetMadeCount() const {
    return fStore != nullptr ? fStore->made : 0;
}
