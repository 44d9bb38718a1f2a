/*
 * Draws images, pictures and bitmaps into small off-screen probes and reads the pixels back.
 * Tagged images give each pixel a colour of its own, so position and orientation can be checked,
 * while uniform images serve for area, alpha and blending. Drawing through the context honours its
 * transform, alpha, clip and colour factor, whereas the blit goes past them. The last tests cover
 * the image a bitmap caches for its blits, and the copying of pictures known to be opaque, which
 * must match blending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGBitmapTransform.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGPicture.h"
#include "graphics/low/ZGImagePixels.h"
#include "graphics/low/ZGNativeImage.h"
#include "graphics/paths/ZGPath.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/graphics/ImageSupport.h"

namespace {

// An opaque image of one colour.
ZGImage UniformImage(uint32_t width, uint32_t height, ZGColor c) {
    ZGBitmap bitmap(width, height, 0);
    bitmap.ClearPixels(c);
    return ZGImage(bitmap);
}

// Whether the probe shows the tagged picture of width × height with its lower-left pixel at
// (x0, y0), each picture pixel a block of scale × scale probe pixels.
bool ShowsTaggedPicture(const DrawingProbe& probe, int x0, int y0, uint32_t width, uint32_t height,
                        int scale) {
    for (uint32_t y = 0; y < height * scale; ++y) {
        for (uint32_t x = 0; x < width * scale; ++x) {
            // The integer division finds the picture pixel behind a probe pixel: at scale 2,
            // columns 0 and 1 both expect picture column 0. Pixels outside the block are not
            // looked at, so the callers also count the painted pixels.
            if (probe.At(x0 + int(x), y0 + int(y)) != TagColor(x / scale, y / scale)) return false;
        }
    }
    return true;
}

// Together with a check of the picture's own pixels, this total proves that nothing was painted
// outside them.
int PaintedPixels(const DrawingProbe& probe) {
    int n = 0;
    for (uint32_t y = 0; y < probe.bitmap.GetHeight(); ++y) n += probe.PaintedInRow(int(y));
    return n;
}

TEST(ImageDraw, AnImageLandsUprightWithItsLowerLeftCornerAtThePoint) {
    DrawingProbe probe(10, 10);
    const ZGImage image = MakeTaggedImage(3, 2);
    EXPECT_TRUE(probe.ctx.DrawImage(image, ZGPoint{4, 5}, kZGAffineTransformIdentity, 0));
    EXPECT_TRUE(ShowsTaggedPicture(probe, 4, 5, 3, 2, 1));
    EXPECT_EQ(PaintedPixels(probe), 6);
}

TEST(ImageDraw, TheTransformThenTheContextTransformPlaceTheImage) {
    // Scaled by 2 (then moved by the context's (1, 1)), nearest sampling keeps each pixel's
    // colour over its 2 × 2 block; high quality blends neighbours inside the picture.
    struct Case {
        ZGImageQuality quality;
        bool exact;
    };
    const Case cases[] = {{kZGImageQualityLow, true},
                          {kZGImageQualityLow2, true},
                          {kZGImageQualityHigh, false},
                          {kZGImageQualityHigh2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        DrawingProbe probe(12, 12);
        probe.ctx.transform = ZGAffineTransformMakeTranslation(1, 1);
        ASSERT_TRUE(probe.ctx.DrawImage(MakeTaggedImage(3, 2), ZGPoint{1, 0},
                                        ZGAffineTransformMakeScale(2, 2), c.quality));
        // (1, 0) in image units is (2, 0) after the scale, then (3, 1).
        EXPECT_EQ(ShowsTaggedPicture(probe, 3, 1, 3, 2, 2), c.exact);
        // High quality blends only inside the picture. Its outer edge stays sharp, so the same 24
        // pixels are painted in every mode.
        EXPECT_EQ(PaintedPixels(probe), 6 * 4);
    }
}

TEST(ImageDraw, AnImageFitsADestinationWithOrWithoutItsAspect) {
    struct Case {
        ZGRect dest;
        bool keepAspect;
        int firstColumn, columns, firstRow, rows;
    };
    // Keeping the aspect takes the smaller of the two scales and centres the rest. For 10 × 20 in
    // 100 × 100 that is 5, giving 50 × 100 from column 25. In the third row it is 20 / 10 = 2,
    // giving 20 × 40 from row (100 - 40) / 2 = 30. Unlike a placement, this fit also enlarges.
    const Case cases[] = {
        {{0, 0, 100, 100}, true, 25, 50, 0, 100},
        {{0, 0, 100, 100}, false, 0, 100, 0, 100},
        {{10, 0, 30, 100}, true, 10, 20, 30, 40},
        {{10, 20, 60, 40}, false, 10, 50, 20, 20},
    };
    const ZGColor green{0, 200, 0, 255};
    const ZGImage image = UniformImage(10, 20, green);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dest) + (c.keepAspect ? " keeping" : ""));
        DrawingProbe probe(100, 100);
        ASSERT_TRUE(probe.ctx.DrawImage(image, c.dest, c.keepAspect, kZGImageQualityDefault));
        // Two opposite corners, one row count, one column count and the total together fix the
        // painted rectangle exactly.
        EXPECT_EQ(probe.At(c.firstColumn, c.firstRow), green);
        EXPECT_EQ(probe.At(c.firstColumn + c.columns - 1, c.firstRow + c.rows - 1), green);
        EXPECT_EQ(probe.PaintedInRow(c.firstRow), c.columns);
        EXPECT_EQ(probe.PaintedInColumn(c.firstColumn), c.rows);
        EXPECT_EQ(PaintedPixels(probe), c.columns * c.rows);
    }
    DrawingProbe probe(10, 10);
    // An image without content fails even though its destination is fine.
    EXPECT_FALSE(probe.ctx.DrawImage(ZGImage(), ZGRect{0, 0, 10, 10}, false, 0));
    // A flat destination maps through an all-zero transform: nothing shows.
    EXPECT_FALSE(probe.ctx.DrawImage(image, ZGRect{0, 5, 10, 5}, false, 0));
    EXPECT_TRUE(probe.IsBlank());
}

// The separable blend functions of the compositing model, on components in 0…1.
double HardLight(double b, double s) {
    // Both branches give b at s = 0.5, so the curve has no jump there.
    return s <= 0.5 ? b * 2 * s : b + (2 * s - 1) - b * (2 * s - 1);
}

double SoftLight(double b, double s) {
    if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
    // The two forms of d meet at b = 0.25, where each gives 0.5. At s = 0.5 the result is b on
    // either side, as for the hard light.
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

enum class Blend { kNormal, kSoftLight, kHardLight };

// Works out the expected pixel channel by channel for two opaque colours, which is why the
// result's alpha is fixed at 255. A red of 204 under 64, for example, gives 204 · 2 · 64 / 255 =
// 102 with hard light and 184 with soft light.
ZGColor Blended(ZGColor back, ZGColor source, Blend blend) {
    auto one = [&](uint8_t b, uint8_t s) {
        const double bb = b / 255.0;
        const double ss = s / 255.0;
        const double v = blend == Blend::kNormal      ? ss
                         : blend == Blend::kSoftLight ? SoftLight(bb, ss)
                                                      : HardLight(bb, ss);
        return static_cast<uint8_t>(std::lround(v * 255));
    };
    return ZGColor{one(back.red, source.red), one(back.green, source.green),
                   one(back.blue, source.blue), 255};
}

TEST(ImageDraw, AColourFactorAwayFromOneBlendsTheImageSoftOrHard) {
    struct Case {
        double factor;
        Blend blend;
    };
    // Factors within about 0.003 of 1 draw normally, while 0.005 away already switches the mode.
    // Beyond that only the side of 1 matters: 0.0, 0.5 and 0.995 all expect the same soft-light
    // colour.
    const Case cases[] = {{1.0, Blend::kNormal},      {1.003, Blend::kNormal},
                          {0.997, Blend::kNormal},    {0.5, Blend::kSoftLight},
                          {0.995, Blend::kSoftLight}, {1.5, Blend::kHardLight},
                          {1.005, Blend::kHardLight}, {0.0, Blend::kSoftLight}};
    const ZGColor back{204, 51, 128, 255};
    const ZGColor source{64, 192, 230, 255};
    const ZGImage image = UniformImage(4, 4, source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        DrawingProbe probe(4, 4);
        // The backdrop must be opaque and coloured, since over transparent pixels the blend modes
        // would all show just the source.
        probe.ctx.ClearPixels(back);
        probe.ctx.colorFactor = c.factor;
        ASSERT_TRUE(probe.ctx.DrawImage(image, kZGNullPoint, kZGAffineTransformIdentity, 0));
        const ZGColor expected = Blended(back, source, c.blend);
        // Two steps of tolerance per channel leave room for the renderer's own rounding in 8 bits.
        EXPECT_PRED3(Near, probe.At(2, 2), expected, 2)
            << "got " << testing::PrintToString(probe.At(2, 2));
    }
    // The three results differ, so that each case tells its mode.
    EXPECT_FALSE(Near(Blended(back, source, Blend::kSoftLight),
                      Blended(back, source, Blend::kHardLight), 10));
}

TEST(ImageDraw, AlphaClipAndAMissingPortLimitWhatIsDrawn) {
    const ZGImage image = UniformImage(4, 4, ZGColor{255, 0, 0, 255});
    {
        DrawingProbe probe(4, 4);
        probe.ctx.alpha = 0.5;
        ASSERT_TRUE(probe.ctx.DrawImage(image, kZGNullPoint, kZGAffineTransformIdentity, 0));
        // Colours in the probe are premultiplied, so half alpha halves the red along with the
        // alpha: 255 · 0.5 rounds to 128 in both.
        EXPECT_PRED3(Near, probe.At(0, 0), (ZGColor{128, 0, 0, 128}), 1);
    }
    {
        DrawingProbe probe(4, 4);
        // Just below 1 / 255, or about 0.00392, the smallest step an 8-bit alpha can show. Such a
        // draw is reported as not done.
        probe.ctx.alpha = 0.0039;
        EXPECT_FALSE(probe.ctx.DrawImage(image, kZGNullPoint, kZGAffineTransformIdentity, 0));
        EXPECT_TRUE(probe.IsBlank());
    }
    {
        DrawingProbe probe(4, 4);
        // A clip one pixel wide leaves the leftmost column, so one pixel in the row and four in
        // the column.
        probe.ctx.SetClipRect(ZGRect{0, 0, 1, 4});
        ASSERT_TRUE(probe.ctx.DrawImage(image, kZGNullPoint, kZGAffineTransformIdentity, 0));
        EXPECT_EQ(probe.PaintedInRow(0), 1);
        EXPECT_EQ(probe.PaintedInColumn(0), 4);
    }
    const ZGContext portless(nullptr, ZGSize{4, 4});
    EXPECT_FALSE(portless.DrawImage(image, kZGNullPoint, kZGAffineTransformIdentity, 0));
    // One probe serves all three refused draws, so the single blank check at the end covers an
    // empty image, a null transform and a point that is not a number.
    DrawingProbe probe(4, 4);
    EXPECT_FALSE(probe.ctx.DrawImage(ZGImage(), kZGNullPoint, kZGAffineTransformIdentity, 0));
    EXPECT_FALSE(probe.ctx.DrawImage(image, kZGNullPoint, kZGNullAffineTransform, 0));
    EXPECT_FALSE(probe.ctx.DrawImage(image, ZGPoint{NAN, 0}, kZGAffineTransformIdentity, 0));
    EXPECT_TRUE(probe.IsBlank());
}

TEST(ImageDraw, PicturesDrawTheirPathOrTheirImageOrNothing) {
    const ZGColor blue{0, 0, 255, 255};
    ZGPath square;
    square.AddRect(ZGRect{0, 0, 2, 2}, false);
    struct Case {
        const char* name;
        ZGPicture picture;
        bool drawn;
    };
    // A picture may hold a path or an image and still have nothing to draw. The path and the image
    // that do draw have the same size and colour, so one set of checks fits both.
    const Case cases[] = {{"nothing", ZGPicture(), false},
                          {"empty path", ZGPicture(ZGPath()), false},
                          {"empty image", ZGPicture(ZGImage()), false},
                          {"path", ZGPicture(square), true},
                          {"image", ZGPicture(UniformImage(2, 2, blue)), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingProbe under(8, 8);
        // A path is filled with the context's brush, while an image brings its own colours. The
        // blue brush makes the two look alike.
        under.ctx.brush.SetStyleSolid(blue);
        EXPECT_EQ(under.ctx.DrawPicture(c.picture, ZGAffineTransformMakeTranslation(3, 1), 0),
                  c.drawn);
        DrawingProbe fitted(8, 8);
        fitted.ctx.brush.SetStyleSolid(blue);
        // The 2 × 2 picture is enlarged to fill the 4 × 4 destination, hence 16 painted pixels
        // below against 4 for the plain move.
        EXPECT_EQ(fitted.ctx.DrawPicture(c.picture, ZGRect{4, 4, 8, 8}, true, 0), c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(under.IsBlank());
            EXPECT_TRUE(fitted.IsBlank());
            continue;
        }
        EXPECT_EQ(under.At(3, 1), blue);
        EXPECT_EQ(under.At(4, 2), blue);
        EXPECT_EQ(PaintedPixels(under), 4);
        EXPECT_EQ(fitted.At(4, 4), blue);
        EXPECT_EQ(fitted.At(7, 7), blue);
        EXPECT_EQ(PaintedPixels(fitted), 16);
    }
}

TEST(ImageDraw, ABitmapFromAnImageHoldsItsPictureFlippedForTheLittleEndianOption) {
    const ZGImage image = MakeTaggedImage(3, 2);
    const ZGBitmap plain(image, 0);
    ASSERT_TRUE(plain.HasPixels());
    EXPECT_EQ(plain.GetWidth(), 3u);
    EXPECT_EQ(plain.GetHeight(), 2u);
    const ZGBitmap flipped(image, kZGBitmapOptionLittleEndian);
    ASSERT_TRUE(flipped.HasPixels());
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(plain.GetPixelColor(x, y), TagColor(x, y));
            // Only the rows change places: in a picture of height 2, row y is found at 1 - y, and
            // the columns stay.
            EXPECT_EQ(flipped.GetPixelColor(x, 1 - y), TagColor(x, y));
        }
    }
    // Transparent pixels stay transparent.
    ZGBitmap clear(2, 2, kZGBitmapOptionZeroFill);
    // A premultiplied colour, so the blue may not exceed the alpha of 90. Reading back the same
    // numbers shows that the alpha was not multiplied in a second time.
    clear.SetPixelColor(1, 1, ZGColor{0, 0, 90, 90});
    const ZGBitmap again(ZGImage(clear), 0);
    EXPECT_EQ(again.GetPixelColor(0, 0), kZGNullColor);
    EXPECT_EQ(again.GetPixelColor(1, 1), (ZGColor{0, 0, 90, 90}));

    EXPECT_FALSE(ZGBitmap(ZGImage(), 0).HasPixels());
}

TEST(ImageDraw, ABlitIntoAContextIgnoresItsStateAndPlacesTheBitmapAtTheRoundedOffset) {
    ZGBitmap bitmap(3, 2, kZGBitmapOptionZeroFill);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) bitmap.SetPixelColor(x, y, TagColor(x, y));
    }
    DrawingProbe probe(10, 10);
    // Each of these settings would show if the blit obeyed it: the scale would enlarge the
    // picture, the alpha and the colour factor would change its colours, and the clip would leave
    // one pixel at most.
    probe.ctx.transform = ZGAffineTransformMakeScale(3, 3);
    probe.ctx.alpha = 0.2;
    probe.ctx.colorFactor = 0.5;
    probe.ctx.SetClipRect(ZGRect{0, 0, 1, 1});
    // The size of 1 × 1 does not crop the picture, since all six pixels are expected to arrive.
    EXPECT_TRUE(ZGBitmapTransform::FastBlitToContext(probe.ctx, bitmap, ZGPoint{3.4, 4.6},
                                                     ZGPoint{1.2, 0.5}, ZGSize{1, 1}));
    // (3, 5) − (1, 1).
    EXPECT_TRUE(ShowsTaggedPicture(probe, 2, 4, 3, 2, 1));
    EXPECT_EQ(PaintedPixels(probe), 6);

    EXPECT_FALSE(ZGBitmapTransform::FastBlitToContext(probe.ctx, ZGBitmap(), kZGNullPoint,
                                                      kZGNullPoint, ZGSize{}));
    // Without a port the blit still reports success, unlike DrawImage, which returns false. Only
    // the bitmap without pixels makes it fail.
    const ZGContext portless(nullptr, ZGSize{10, 10});
    EXPECT_TRUE(ZGBitmapTransform::FastBlitToContext(portless, bitmap, kZGNullPoint, kZGNullPoint,
                                                     ZGSize{}));
}

TEST(ImageDraw, TheImageCacheKeepsThePictureUntilInvalidated) {
    const ZGColor before{10, 20, 30, 255};
    const ZGColor after{200, 100, 50, 255};
    // Uses a fresh probe for each call, so the pixel read back comes from this blit and not from
    // an earlier one.
    auto blitted = [](const ZGBitmap& bitmap) {
        DrawingProbe probe(2, 2);
        ZGBitmapTransform::FastBlitToContext(probe.ctx, bitmap, kZGNullPoint, kZGNullPoint,
                                             ZGSize{});
        return probe.At(0, 0);
    };
    ZGBitmap bitmap(2, 2, 0);
    bitmap.ClearPixels(before);
    // Without the cache every blit shows the pixels as they are.
    EXPECT_EQ(blitted(bitmap), before);
    EXPECT_EQ(bitmap.GetCachedImage(), nullptr);
    bitmap.ClearPixels(after);
    EXPECT_EQ(blitted(bitmap), after);

    bitmap.SetBitmapCacheUsed(true);
    // The first blit with the cache on builds the image that later blits reuse.
    EXPECT_EQ(blitted(bitmap), after);
    EXPECT_NE(bitmap.GetCachedImage(), nullptr);
    // Writing pixels does not refresh the cached image, so the next blit still shows the old
    // colour. Code that changes a cached bitmap must call InvalidateBitmapCache for the change to
    // appear.
    bitmap.ClearPixels(before);
    EXPECT_EQ(blitted(bitmap), after);
    bitmap.InvalidateBitmapCache();
    EXPECT_EQ(bitmap.GetCachedImage(), nullptr);
    EXPECT_EQ(blitted(bitmap), before);

    // Turning the cache off also drops its image, so the pixels written just before show without a
    // separate invalidation.
    bitmap.ClearPixels(after);
    bitmap.SetBitmapCacheUsed(false);
    EXPECT_EQ(bitmap.GetCachedImage(), nullptr);
    EXPECT_EQ(blitted(bitmap), after);
}

// A blit copies a picture whose every pixel is opaque, where blending would give the same pixels;
// one pixel short of full alpha anywhere makes it blend. Either way the pixels around the
// picture stay as they were.
TEST(ImageDraw, ABlitCopiesOnlyAPictureWhoseEveryPixelIsOpaque) {
    const ZGColor ground{200, 100, 50, 255};
    const ZGColor translucent{0, 0, 90, 90};
    struct Case {
        const char* name;
        int x;  // the pixel made translucent, -1 for none
        int y;
        bool opaque;
    };
    // Rows count from the bottom here while memory starts with the top row, so (0, 2) comes first
    // and (3, 0) last in a 4 × 3 picture. These two catch a scan for opaque pixels that misses
    // either end.
    const Case cases[] = {{"every pixel opaque", -1, -1, true},
                          {"first memory pixel", 0, 2, false},
                          {"last memory pixel", 3, 0, false},
                          {"inside", 2, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZGBitmap bitmap(4, 3, kZGBitmapOptionZeroFill);
        for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t x = 0; x < 4; ++x) bitmap.SetPixelColor(x, y, TagColor(x, y));
        }
        if (c.x >= 0) bitmap.SetPixelColor(uint32_t(c.x), uint32_t(c.y), translucent);
        // Without the cache no image would be kept after the blit, and its opaque mark could not
        // be examined.
        bitmap.SetBitmapCacheUsed(true);
        DrawingProbe probe(8, 8);
        probe.bitmap.ClearPixels(ground);
        ASSERT_TRUE(ZGBitmapTransform::FastBlitToContext(probe.ctx, bitmap, ZGPoint{2, 3},
                                                         kZGNullPoint, ZGSize{}));
        ASSERT_NE(bitmap.GetCachedImage(), nullptr);
        EXPECT_EQ(ZGNativeImageIsKnownOpaque(*bitmap.GetCachedImage()), c.opaque);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The 4 × 3 picture placed at (2, 3) covers columns 2 to 5 and rows 3 to 5.
                const bool inside = x >= 2 && x < 6 && y >= 3 && y < 6;
                const ZGColor at = probe.At(x, y);
                if (!inside) {
                    EXPECT_EQ(at, ground) << x << "," << y;
                } else if (x - 2 == c.x && y - 3 == c.y) {
                    // Blended: neither the picture's pixel nor the ground, and opaque.
                    EXPECT_NE(at, translucent);
                    // With 165 / 255 of the ground showing through, the pixel comes to about (129,
                    // 65, 122).
                    EXPECT_NE(at, ground);
                    EXPECT_EQ(at.alpha, 255);
                } else {
                    EXPECT_EQ(at, TagColor(uint32_t(x - 2), uint32_t(y - 3))) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace

// A picture known to be opaque is drawn by a copy: over a half-transparent, striped target it
// gives the pixels of the same picture blended, at a fractional place, scaled, turned, under a
// clip and with antialiasing on or off; only with alpha below 1 does it blend.
TEST(ImageDraw, AnOpaquePictureGivesThePixelsOfItsBlendWhereverItLands) {
    const ZGImage opaque = MakeTaggedImage(12, 9);
    ASSERT_TRUE(ZGNativeImageIsKnownOpaque(*opaque.GetNativeImage()));
    // Holds the same pixels as the other image but lacks the opaque mark, which SetupFromPixels
    // does not set. That sends it down the blending path, and the two assertions on the mark make
    // sure that the paths really differ.
    ZGImage blended;
    ZGImagePixels pixels = ZGNativeImageGetPixels(*opaque.GetNativeImage());
    ASSERT_TRUE(blended.SetupFromPixels(std::move(pixels)));
    ASSERT_FALSE(ZGNativeImageIsKnownOpaque(*blended.GetNativeImage()));
    const struct {
        const char* what;
        ZGPoint at;
        ZGAffineTransform transform;
        bool antialias;
        bool clip;
        double alpha;
    } cases[] = {
        {"whole pixels", {3, 4}, kZGAffineTransformIdentity, true, false, 1.0},
        {"fractional place", {3.4, 4.7}, kZGAffineTransformIdentity, true, false, 1.0},
        {"scaled", {1.5, 2}, {1.7, 0, 0, 1.3, 0, 0}, true, false, 1.0},
        {"turned", {10, 2}, {0.8, 0.6, -0.6, 0.8, 0, 0}, true, false, 1.0},
        {"turned, no antialiasing", {10, 2}, {0.8, 0.6, -0.6, 0.8, 0, 0}, false, false, 1.0},
        {"clipped", {3.4, 4.7}, kZGAffineTransformIdentity, true, true, 1.0},
        {"half alpha", {3.4, 4.7}, kZGAffineTransformIdentity, true, false, 0.5},
    };
    for (const auto& c : cases) {
        DrawingProbe copied(24, 20);
        DrawingProbe drawn(24, 20);
        for (DrawingProbe* probe : {&copied, &drawn}) {
            for (uint32_t y = 0; y < 20; ++y) {
                for (uint32_t x = 0; x < 24; ++x) {
                    // The target mixes empty and half-transparent pixels in diagonal stripes. On
                    // an opaque target a wrong alpha at the picture's edges could go unnoticed.
                    probe->bitmap.SetPixelColor(
                        x, y, (x + y) % 3 == 0 ? ZGColor{0, 0, 0, 0} : ZGColor{60, 0, 30, 128});
                }
            }
            probe->ctx.flags = c.antialias ? kZGContextFlagAntialias : 0;
            probe->ctx.alpha = c.alpha;
            // Both vertical sides of the clip fall inside a pixel, so the clip's own edge covers
            // pixels in part.
            if (c.clip) probe->ctx.SetClipRect(ZGRect{5.5, 0, 11.25, 20});
            ASSERT_TRUE(probe->ctx.DrawImage(probe == &copied ? opaque : blended, c.at,
                                             c.transform, kZGImageQualityDefault))
                << c.what;
        }
        int largest = 0;
        int changed = 0;
        // Compares every byte of the two targets, alpha and surroundings included. A difference of
        // 1 is allowed for rounding.
        for (uint64_t i = 0; i < copied.bitmap.GetByteLength(); ++i) {
            const int a = copied.bitmap.GetPixels()[i];
            const int b = drawn.bitmap.GetPixels()[i];
            largest = std::max(largest, std::abs(a - b));
            // Counted on the copied target only, which is enough because the other one may differ
            // by no more than 1. With alpha at 0.5 the value 200 is not expected to survive, so
            // the count is checked only at full alpha.
            if (a == 200) ++changed;
        }
        EXPECT_LE(largest, 1) << c.what;
        // The picture was drawn at all: its blue shows.
        if (c.alpha == 1.0) {
            EXPECT_GT(changed, 20) << c.what;
        }
    }
}
