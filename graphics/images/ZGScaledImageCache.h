#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/low/ZGImageQuality.h"

class ZGContext;
class ZGImage;

// The scaled copies of pictures that are drawn again and again at one size, such as the photos
// of image symbols. Drawing a large picture reduced reads every one of its pixels through a wide
// filter at every draw; a copy holds the pixels that such a draw gives, in device pixels, made
// once by that same draw into a bitmap, and is then copied pixel for pixel into the port wherever
// the picture lands on the same device pixels again, or on pixels moved by whole pixels (a
// scroll). The user then sees the pixels of the direct draw within rounding: that of blending in
// two steps, and that of the filter's fixed-point sample positions, which the copy's shift may
// round the other way (a few units of a channel along hard edges). Where the picture keeps its
// size in device pixels but lands moved by a fraction of a pixel (a page step, an end held at the
// Score's end, a zoom back to a scale already shown), the copy is drawn at that place, each device
// pixel blending the copy pixels it straddles: the picture stands where the direct draw puts it,
// a little softer, and no copy is made, so that no photo is scaled, nor its file decoded, again.
//
// A copy holds the whole scaled picture when it fits in its share of the budget, so that a
// picture zoomed wider or taller than the view scrolls by copying pixels; a larger one holds the
// part the port shows and a margin of up to a port's size on each side (less when the share
// allows no more), and only a scroll past the margin makes a new copy. An owner (the holder of
// one picture, ZGScaledImage) keeps a copy for every size and place it is drawn at, so that the
// views of a split window, each at its own zoom, draw from their own copies however many they
// are; only the one memory budget that the copies of all owners share bounds them: making a copy
// drops the least recently drawn ones until it fits. The cache never looks at the picture's
// pixels again: an owner whose picture changed must drop its copies (DropCopies).
//
// Main thread only, as images are: the pages of an export are drawn there too.
class ZGScaledImageCache {
public:
    // The one cache, ready before any code runs and never destroyed, so that owners held by
    // static objects may still drop their copies while the program ends.
    static ZGScaledImageCache sShared;

    // Room for the visible parts of three pictures that each fill the port of a 4K display.
    static constexpr size_t kDefaultBudget = size_t{128} << 20;
    // One copy of a whole picture, or of the part shown with its margins, takes at most this
    // share of the budget (1 / kCopyShareDivisor), so that a second view's copy still fits beside
    // it: at the default budget 64 MiB, a whole 4000 × 3000 photo at full size, or a 1600 × 1000
    // port with a port's margin on every side. The part shown alone may take the whole budget.
    static constexpr size_t kCopyShareDivisor = 2;
    // How far, in device pixels, the picture may land from where a copy put it once moved by
    // whole pixels for the copy to be copied pixel for pixel, and how far its size may differ
    // from the copy's for the copy to be used at all: blending within a 256th of a pixel changes
    // no channel by more than one unit.
    static constexpr double kPixelTolerance = 1.0 / 256.0;

    constexpr ZGScaledImageCache() = default;
    ZGScaledImageCache(const ZGScaledImageCache&) = delete;
    ZGScaledImageCache& operator=(const ZGScaledImageCache&) = delete;

    // Draws image as ctx.DrawImage(image, at, t, quality) draws it, through one of owner's
    // copies: any copy that matches the quality, the antialiasing flag and the picture's size in
    // device pixels (within kPixelTolerance), and that holds the part the port shows now,
    // whichever view it was made for; one on which the picture lands moved by whole pixels is
    // preferred to one it lands on moved by a fraction (drawn at that place, see above); otherwise
    // a new copy made by the same draw (see above for what it holds), as long as it fits in the
    // budget. The picture is drawn directly, as before, when the port has no 32-bit pixel memory,
    // the transforms are singular or not finite, the context's colour factor is not 1, or even
    // the part shown alone would exceed the budget; where nothing of it lands on the port,
    // nothing is drawn and its pixels are not asked for (true). Returns what the direct draw
    // returns: false for an empty image, a context without port or an alpha below
    // kZGContextMinAlpha.
    bool DrawImage(const void* owner, const ZGContext& ctx, const ZGImage& image, const ZGPoint& at,
                   const ZGAffineTransform& t, ZGImageQuality quality);
    // What a picture source gives: the picture's pixels, whole (factor 1) or reduced by factor
    // along each side as ZGImageReduction::factor tells, each pixel standing for factor × factor
    // of the picture's from its top left corner.
    struct SourcePicture {
        const ZGImage* image = nullptr;
        uint32_t factor = 1;
    };
    // The same for a picture of width × height pixels whose pixels are asked of picture only when
    // a copy is made or the picture is drawn directly, so that an owner may let its decoded
    // picture go while its copies serve (see ZGScaledImage). picture(least) gives them with at
    // least least × the picture's width and height (least in [0, 1]), whole when least is 1:
    // the direct draw asks for 1, a copy for the share of the picture's pixels that it has along
    // the picture's sides, and draws reduced pixels enlarged back onto the picture's place
    // (within its edges), so that an owner may read a large picture reduced for a small copy.
    // An empty image from picture draws nothing and returns false.
    using PictureSource = std::function<SourcePicture(double least)>;
    bool DrawImage(const void* owner, const ZGContext& ctx, uint32_t width, uint32_t height,
                   const PictureSource& picture, const ZGPoint& at, const ZGAffineTransform& t,
                   ZGImageQuality quality);
    // Lets owner's copies go; nothing for an owner without copies.
    void DropCopies(const void* owner);

    // The bytes that the copies may take together; a lower budget drops the least recently drawn
    // copies until they fit.
    void SetBudget(size_t bytes);
    size_t GetBudget() const;
    // The bytes the copies take (width × height × 4 each), and their number.
    size_t GetBytes() const;
    uint32_t GetCopyCount() const;
    // The copies of the owner.
    uint32_t GetCopyCount(const void* owner) const;
    // How many copies were made since the program started.
    uint64_t GetMadeCount() const;

private:
    struct Store;
    // The store, made at the first copy and intentionally never freed (see sShared).
    Store& TheStore();

    Store* fStore = nullptr;
};
