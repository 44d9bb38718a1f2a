/*
 * Checks the off-screen pixel buffer by giving pixels recognisable colours, applying one operation
 * and comparing pixel by pixel with a result worked out independently in the test. TaggedBuffer
 * supplies the known contents, and ExpectCopied and ExpectShows do the comparing for copies and
 * for painting into a DrawingProbe. Two coordinate systems meet throughout: rectangles passed to
 * the buffer are in the owner's space, while bitmap pixels are read y-up from the buffer's own
 * lower-left corner, so the origin has to be added or subtracted between them. Most tests are
 * tables of cases, with a trace naming the failing row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "DrawingProbe.h"
#include "GeometryPrinters.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/offscreen/ZGOffScreen.h"

namespace {

// A colour made from a pixel's y-up position and a buffer mark, so that every pixel of the small
// buffers below, and every buffer, differs.
ZGColor Tag(uint32_t x, uint32_t y, uint8_t mark) {
    // Adding 1 keeps the red and green channels above zero, so that even pixel 0,0 differs from a
    // cleared one. The casts wrap at 256, so tags stay distinct only while both sides are at most
    // 255 pixels.
    return ZGColor{static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), mark, 255};
}

// A buffer over r whose every pixel carries its tag.
struct TaggedBuffer {
    // Passing false is enough here because Retag overwrites each pixel. Retag runs in the
    // constructor's body, when both buffer and the member mark are already initialised.
    TaggedBuffer(const ZGRect& r, uint8_t mark) : buffer(r, false), mark(mark) { Retag(); }
    void Retag() {
        const ZGPoint o = buffer.GetOrigin();
        const ZGSize size = buffer.BitmapSize();
        for (uint32_t y = 0; y < size.height; ++y) {
            for (uint32_t x = 0; x < size.width; ++x) {
                // ClearPixelsRect expects the owner's coordinates, hence the origin is added. In a
                // buffer from (10, 20), bitmap pixel 2,1 is the unit square {12, 21, 13, 22}.
                buffer.ClearPixelsRect(Tag(x, y, mark),
                                       ZGRect{o.x + x, o.y + y, o.x + x + 1, o.y + y + 1});
            }
        }
    }
    ZGColor At(uint32_t x, uint32_t y) const { return buffer.GetBitmap().GetPixelColor(x, y); }
    // The colour at the owner's pixel whose lower-left corner is p.
    ZGColor AtOwner(const ZGPoint& p) const {
        // The point must lie in the buffer, so call Contains first: a negative difference cannot
        // be converted to uint32_t. With the origin at (-2, 1), owner pixel (0, 1) is bitmap pixel
        // 2,0.
        const ZGPoint o = buffer.GetOrigin();
        return At(static_cast<uint32_t>(p.x - o.x), static_cast<uint32_t>(p.y - o.y));
    }
    bool Contains(const ZGPoint& p) const {
        // The upper edges are excluded, so two buffers that merely touch share no pixel.
        const ZGRect b = buffer.BitmapBounds();
        return p.x >= b.x0 && p.x < b.x1 && p.y >= b.y0 && p.y < b.y1;
    }

    ZGOffScreen buffer;
    uint8_t mark;
};

// Compares raw bytes rather than colours. A byte length of 0 gives true, which lets the tests
// below use it on buffers without pixels too.
bool IsZeroFilled(const ZGOffScreen& s) {
    const ZGBitmap& b = s.GetBitmap();
    for (uint64_t i = 0; i < b.GetByteLength(); ++i) {
        if (b.GetPixels()[i] != 0) return false;
    }
    return true;
}

TEST(OffScreen, BuildsOverTheRoundedRectangle) {
    struct Case {
        ZGRect rect;
        bool empty;
        ZGPoint origin;
        ZGSize size;
    };
    // Edges round to the nearest whole number, with halves going up: 0.4, 0.6, 10.5, 20.49 become
    // 0, 1, 11, 20, hence 11 by 19. Emptiness is judged after rounding, so 5 to 5.4 has no width.
    // An empty or inverted rectangle also loses its position and reports the origin 0,0, and a NaN
    // edge counts as 0.
    const Case cases[] = {
        {{0.4, 0.6, 10.5, 20.49}, false, {0, 1}, {11, 19}},
        {{-3.6, -2, 4, 2.5}, false, {-4, -2}, {8, 5}},
        {{100, 50, 101, 51}, false, {100, 50}, {1, 1}},
        {{5, 5, 5, 9}, true, {0, 0}, {0, 0}},
        {{5, 9, 8, 5}, true, {0, 0}, {0, 0}},
        {{5, 5, 5.4, 9}, true, {0, 0}, {0, 0}},
        {{std::nan(""), 0, 3, 3}, false, {0, 0}, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rect));
        const ZGOffScreen s(c.rect, true);
        EXPECT_EQ(s.IsEmpty(), c.empty);
        EXPECT_EQ(s.GetOrigin(), c.origin);
        EXPECT_EQ(s.BitmapSize(), c.size);
        EXPECT_EQ(s.BitmapBounds(), (ZGRect{c.origin.x, c.origin.y, c.origin.x + c.size.width,
                                            c.origin.y + c.size.height}));
        EXPECT_TRUE(IsZeroFilled(s));
    }
    const ZGOffScreen none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.BitmapBounds(), kZGNullRect);
}

TEST(OffScreen, TooLargeABufferHasNoPixels) {
    // This is just 80,000 pixels, so it is the long side and not the area that makes the buffer
    // too large. The failure shows as an empty buffer, not as an error.
    const ZGOffScreen s(ZGRect{0, 0, 40000, 2}, true);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.BitmapSize(), kZGNullSize);
    // A context can still be asked for when there are no pixels; drawing through it must then
    // report failure.
    EXPECT_FALSE(s.GetContextOfBitmap().DrawRect({0, 0, 1, 1}));
}

TEST(OffScreen, ResizeKeepsPixelsUnlessTheSizeChanges) {
    struct Case {
        ZGRect to;
        bool resized;
        ZGPoint origin;
        ZGSize size;
        bool pixelsKept;
    };
    // The rounded size decides, not the rectangle as given: {-1.6, 0, 4.4, 3.5} rounds to {-2, 0,
    // 4, 4}, still 6 by 4, so only the origin moves. Unlike construction, resizing to an empty or
    // inverted rectangle keeps the rounded corner 5,5 as the origin.
    const Case cases[] = {
        {{0.2, -0.3, 6.4, 3.6}, false, {0, 0}, {6, 4}, true},
        {{3, 4, 9, 8}, false, {3, 4}, {6, 4}, true},
        {{-1.6, 0, 4.4, 3.5}, false, {-2, 0}, {6, 4}, true},
        {{0, 0, 7, 4}, true, {0, 0}, {7, 4}, false},
        {{10, 10, 12, 30}, true, {10, 10}, {2, 20}, false},
        {{5, 5, 5, 9}, true, {5, 5}, {0, 0}, false},
        {{5, 5, 2, 9}, true, {5, 5}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.to));
        TaggedBuffer t(ZGRect{0, 0, 6, 4}, 9);
        // The address tells whether the bitmap object was kept or replaced. After the resize it is
        // compared but not read through, as the old bitmap may be gone by then.
        const ZGBitmap* before = &t.buffer.GetBitmap();
        EXPECT_EQ(t.buffer.ResizeBitmap(c.to, true), c.resized);
        EXPECT_EQ(t.buffer.GetOrigin(), c.origin);
        EXPECT_EQ(t.buffer.BitmapSize(), c.size);
        EXPECT_EQ(&t.buffer.GetBitmap() == before, c.pixelsKept);
        if (c.pixelsKept) {
            EXPECT_EQ(t.At(0, 0), Tag(0, 0, 9));
            EXPECT_EQ(t.At(5, 3), Tag(5, 3, 9));
        } else {
            EXPECT_TRUE(IsZeroFilled(t.buffer));
        }
    }
}

TEST(OffScreen, ResizeOfAnEmptyBufferMakesPixels) {
    ZGOffScreen s;
    EXPECT_TRUE(s.ResizeBitmap(ZGRect{-3, 2, 5, 6}, true));
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.BitmapBounds(), (ZGRect{-3, 2, 5, 6}));
    EXPECT_TRUE(IsZeroFilled(s));
    // The same rectangle again has the same size, so there is nothing to remake and the result is
    // false.
    EXPECT_FALSE(s.ResizeBitmap(ZGRect{-3, 2, 5, 6}, true));
}

TEST(OffScreen, ContextDrawsInTheOwnersCoordinates) {
    ZGOffScreen s(ZGRect{100, 50, 110, 56}, true);
    ZGContext ctx = s.GetContextOfBitmap();
    // Clearing the flags turns antialiasing off, so a pixel is either exactly red or untouched.
    ctx.flags = 0;
    ctx.brush.SetStyleSolid(kZGColorRed);
    ASSERT_TRUE(ctx.DrawRect({100, 50, 101, 51}));
    ASSERT_TRUE(ctx.DrawRect({108, 54, 110, 56}));
    const ZGBitmap& b = s.GetBitmap();
    for (uint32_t y = 0; y < b.GetHeight(); ++y) {
        for (uint32_t x = 0; x < b.GetWidth(); ++x) {
            // Subtracting the origin 100,50 takes the second rectangle to {8, 4, 10, 6}, the top
            // right corner of the 10 by 6 bitmap.
            const bool red = (x == 0 && y == 0) || (x >= 8 && y >= 4);
            EXPECT_EQ(b.GetPixelColor(x, y), red ? kZGColorRed : kZGNullColor) << x << "," << y;
        }
    }
}

TEST(OffScreen, ClearsRectanglesGivenInTheOwnersCoordinates) {
    struct Case {
        ZGRect rect;
        ZGRect filled;  // in the bitmap's own y-up pixels
    };
    // Edges are rounded, moved by the origin and cut to the bitmap: {103.4, 52.6, 104.5, 60}
    // rounds to {103, 53, 105, 60}, becomes {3, 3, 5, 10} and ends as {3, 3, 5, 6}. The last case
    // touches the buffer at one corner and so fills nothing.
    const Case cases[] = {
        {{100, 50, 102, 51}, {0, 0, 2, 1}},
        {{103.4, 52.6, 104.5, 60}, {3, 3, 5, 6}},
        {{90, 40, 101, 100}, {0, 0, 1, 6}},
        {{0, 0, 100, 50}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rect));
        ZGOffScreen s(ZGRect{100, 50, 110, 56}, true);
        s.ClearPixelsRect(kZGColorBlue, c.rect);
        const ZGBitmap& b = s.GetBitmap();
        for (uint32_t y = 0; y < b.GetHeight(); ++y) {
            for (uint32_t x = 0; x < b.GetWidth(); ++x) {
                const bool in =
                    x >= c.filled.x0 && x < c.filled.x1 && y >= c.filled.y0 && y < c.filled.y1;
                EXPECT_EQ(b.GetPixelColor(x, y), in ? kZGColorBlue : kZGNullColor) << x << "," << y;
            }
        }
    }
}

TEST(OffScreen, ClearsEveryPixel) {
    TaggedBuffer t(ZGRect{-2, -2, 3, 1}, 4);
    t.buffer.ClearPixels(kZGColorGreen);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(t.At(x, y), kZGColorGreen);
    }
    t.buffer.ClearPixels();
    EXPECT_TRUE(IsZeroFilled(t.buffer));
}

TEST(OffScreen, ScrollShiftsPixelsByWholeMemoryOffsets) {
    struct Case {
        double dx, dy;
        int shiftX, shiftRows;  // the rounded offsets
    };
    // Halves round up here as well, so -1.5 gives -1. Shifts of 9 columns or 40 rows exceed the 8
    // by 6 buffer: no pixel has a source, yet the call still returns true.
    const Case cases[] = {
        {5, 0, 5, 0},     {0, 2, 0, 2},     {-3, 0, -3, 0}, {0, -1, 0, -1}, {2, -3, 2, -3},
        {2.4, 0.6, 2, 1}, {-1.5, 0, -1, 0}, {9, 0, 9, 0},   {0, 40, 0, 40},
    };
    constexpr uint32_t kW = 8, kH = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        TaggedBuffer t(ZGRect{10, 20, 10 + kW, 20 + kH}, 3);
        EXPECT_TRUE(t.buffer.ScrollBitmapBy(c.dx, c.dy));
        for (uint32_t y = 0; y < kH; ++y) {
            for (uint32_t x = 0; x < kW; ++x) {
                // Memory column x, row r takes column x + shiftX, row r + shiftRows.
                const int row = static_cast<int>(kH - 1 - y);
                // Signed arithmetic is needed because a source may lie before column or row 0.
                const int fromX = static_cast<int>(x) + c.shiftX;
                const int fromRow = row + c.shiftRows;
                const bool covered =
                    fromX >= 0 && fromX < int(kW) && fromRow >= 0 && fromRow < int(kH);
                // Rows count down from the top while tags count up, so the source row is turned
                // back into y. For dy = 2, the top pixel y = 5 is row 0, takes row 2 and shows the
                // tag of y = 3: the picture moves up. Pixels without a source keep their old
                // contents; scrolling does not clear them.
                const ZGColor expected =
                    covered ? Tag(uint32_t(fromX), uint32_t(int(kH) - 1 - fromRow), 3)
                            : Tag(x, y, 3);
                EXPECT_EQ(t.At(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(OffScreen, ScrollByNothingOrWithoutPixelsFails) {
    TaggedBuffer t(ZGRect{0, 0, 4, 4}, 1);
    EXPECT_FALSE(t.buffer.ScrollBitmapBy(0, 0));
    EXPECT_EQ(t.At(3, 3), Tag(3, 3, 1));
    ZGOffScreen none;
    EXPECT_FALSE(none.ScrollBitmapBy(1, 1));
}

// Every pixel of `into` that other covers (in the owner's coordinates, within `area`) holds
// other's pixel there; every other pixel keeps its own tag.
void ExpectCopied(const TaggedBuffer& into, const TaggedBuffer& other, const ZGRect& area) {
    const ZGPoint o = into.buffer.GetOrigin();
    const ZGSize size = into.buffer.BitmapSize();
    for (uint32_t y = 0; y < size.height; ++y) {
        for (uint32_t x = 0; x < size.width; ++x) {
            const ZGPoint p{o.x + x, o.y + y};
            const bool inArea = p.x >= area.x0 && p.x < area.x1 && p.y >= area.y0 && p.y < area.y1;
            // Contains has to be tested before AtOwner, which requires a point inside the buffer.
            // The differing marks reveal which buffer a pixel came from even where positions
            // coincide.
            const ZGColor expected =
                inArea && other.Contains(p) ? other.AtOwner(p) : Tag(x, y, into.mark);
            EXPECT_EQ(into.At(x, y), expected) << "owner pixel " << p.x << "," << p.y;
        }
    }
}

constexpr ZGRect kEverywhere{-1e9, -1e9, 1e9, 1e9};

TEST(OffScreen, CopiesWholeBuffersToTheSameOwnerPosition) {
    struct Case {
        ZGRect other;
    };
    // The cases cover overlap from several sides, containment both ways, a corner overlap of two
    // pixels, a buffer far away and one that only touches the top edge. Copying a whole buffer
    // succeeds even when the two do not overlap.
    const Case cases[] = {
        {{0, 0, 8, 6}}, {{0, 2, 8, 8}},     {{0, -3, 8, 3}}, {{3, 0, 11, 6}},    {{-2, 1, 4, 3}},
        {{2, 1, 5, 4}}, {{-4, -4, 12, 10}}, {{6, 5, 9, 9}},  {{20, 20, 24, 24}}, {{0, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.other));
        TaggedBuffer into(ZGRect{0, 0, 8, 6}, 1);
        const TaggedBuffer other(c.other, 2);
        EXPECT_TRUE(into.buffer.CopyFromBitmap(&other.buffer));
        ExpectCopied(into, other, kEverywhere);
    }
}

TEST(OffScreen, CopiesRectanglesToTheSameOwnerPosition) {
    struct Case {
        ZGRect other;
        ZGRect rect;
        bool copies;
    };
    // Success depends on whether the rectangle meets the other buffer, not on whether pixels
    // change. In the last case {0, 0, 12, 12} meets the source at 10 to 12, so the copy returns
    // true although the target ends at 8,6 and stays as it was.
    const Case cases[] = {
        {{0, 0, 8, 6}, {2, 1, 5, 3}, true},           {{0, 2, 8, 8}, {1, 4, 3, 7}, true},
        {{-4, -4, 12, 10}, {-10, 4, 3, 20}, true},    {{-2, 1, 4, 3}, {0, 0, 8, 6}, true},
        {{0, -3, 8, 3}, {1.4, -0.6, 3.5, 2.4}, true}, {{0, 0, 8, 6}, {20, 0, 30, 6}, false},
        {{0, 0, 8, 6}, {2, 2, 2, 5}, false},          {{0, 0, 8, 6}, {2, 5, 4, 2}, false},
        {{10, 10, 14, 14}, {0, 0, 12, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.other) + " " + testing::PrintToString(c.rect));
        TaggedBuffer into(ZGRect{0, 0, 8, 6}, 1);
        const TaggedBuffer other(c.other, 2);
        EXPECT_EQ(into.buffer.CopyFromBitmap(&other.buffer, c.rect), c.copies);
        // Repeats the buffer's rounding: {1.4, -0.6, 3.5, 2.4} becomes {1, -1, 4, 2}. A refused
        // copy gets an empty area, so the target must be wholly unchanged.
        const ZGRect area = c.copies
                                ? ZGRect{std::floor(c.rect.x0 + 0.5), std::floor(c.rect.y0 + 0.5),
                                         std::floor(c.rect.x1 + 0.5), std::floor(c.rect.y1 + 0.5)}
                                : kZGNullRect;
        ExpectCopied(into, other, area);
    }
}

TEST(OffScreen, CopiesNeedPixelsOnBothSides) {
    TaggedBuffer into(ZGRect{0, 0, 4, 4}, 1);
    ZGOffScreen none;
    EXPECT_FALSE(into.buffer.CopyFromBitmap(&none));
    EXPECT_FALSE(into.buffer.CopyFromBitmap(&none, ZGRect{0, 0, 4, 4}));
    EXPECT_FALSE(into.buffer.CopyFromBitmap(nullptr));
    EXPECT_FALSE(into.buffer.CopyFromBitmap(nullptr, ZGRect{0, 0, 4, 4}));
    EXPECT_FALSE(none.CopyFromBitmap(&into.buffer));
    EXPECT_FALSE(none.CopyFromBitmap(&into.buffer, ZGRect{0, 0, 4, 4}));
    // A copy from itself changes nothing.
    EXPECT_TRUE(into.buffer.CopyFromBitmap(&into.buffer));
    EXPECT_TRUE(into.buffer.CopyFromBitmap(&into.buffer, ZGRect{1, 1, 3, 3}));
    // With an empty area, each pixel is expected to hold its original tag.
    ExpectCopied(into, into, kZGNullRect);
}

// Whether the probe shows the buffer's current pixels at the buffer's origin, and nothing else.
void ExpectShows(const DrawingProbe& probe, const ZGOffScreen& s) {
    // Probe pixels and the owner's coordinates coincide, so the bounds apply to the probe
    // directly. Parts of the picture beyond the probe's edges are not checked.
    const ZGRect b = s.BitmapBounds();
    for (int y = 0; y < int(probe.bitmap.GetHeight()); ++y) {
        for (int x = 0; x < int(probe.bitmap.GetWidth()); ++x) {
            const bool inside = x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
            const ZGColor expected =
                inside ? s.GetBitmap().GetPixelColor(uint32_t(x - b.x0), uint32_t(y - b.y0))
                       : kZGNullColor;
            EXPECT_EQ(probe.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST(OffScreen, DrawsTheWholePictureAtItsOriginInThePortsOwnSpace) {
    const TaggedBuffer t(ZGRect{3, 2, 7, 5}, 5);
    DrawingProbe probe(10, 8);
    // The context's own transform, alpha and colour factor do not apply.
    probe.ctx.transform = ZGAffineTransformMakeTranslation(50, 50);
    // Each setting would spoil the picture if it were applied: the translation moves it off the 10
    // by 8 probe, alpha 0 hides it and the factor is there to alter its colours.
    probe.ctx.alpha = 0;
    probe.ctx.colorFactor = 0.5;
    EXPECT_TRUE(t.buffer.DrawToContext(probe.ctx));
    ExpectShows(probe, t.buffer);
    // Checks one tag directly, because ExpectShows compares with the buffer and would also accept
    // two blank pictures.
    EXPECT_EQ(probe.At(3, 2), Tag(0, 0, 5));
}

TEST(OffScreen, DrawsTheWholePictureWhenTheRectangleMeetsIt) {
    struct Case {
        ZGRect rect;
        bool draws;
    };
    // The rectangle is a test, not a clip: {6, 4, 20, 20} meets the picture in the single pixel
    // 6,4 and still the whole picture is drawn. Touching an edge or a corner does not count, nor
    // does an empty or inverted rectangle.
    const Case cases[] = {
        {{6, 4, 20, 20}, true}, {{0, 0, 3.5, 2.5}, true}, {{4, 3, 5, 4}, true},
        {{7, 5, 9, 9}, false},  {{0, 0, 3, 8}, false},    {{4, 3, 4, 4}, false},
        {{6, 4, 4, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rect));
        const TaggedBuffer t(ZGRect{3, 2, 7, 5}, 5);
        DrawingProbe probe(10, 8);
        EXPECT_EQ(t.buffer.DrawToContext(probe.ctx, c.rect), c.draws);
        if (c.draws) {
            ExpectShows(probe, t.buffer);
        } else {
            EXPECT_TRUE(probe.IsBlank());
        }
    }
    ZGOffScreen none;
    DrawingProbe probe(4, 4);
    EXPECT_FALSE(none.DrawToContext(probe.ctx));
    EXPECT_FALSE(none.DrawToContext(probe.ctx, ZGRect{-10, -10, 10, 10}));
}

TEST(OffScreen, EveryPixelChangeLetsTheCachedImageGo) {
    struct Case {
        const char* name;
        std::function<void(ZGOffScreen& s, const ZGOffScreen& other)> change;
        bool changesPixels;
    };
    // A change that leaves the cached image in place would make the next paint show old pixels.
    // The last three cases check the reverse, that calls which alter no pixel do not throw the
    // image away.
    const Case cases[] = {
        {"clear", [](ZGOffScreen& s, const ZGOffScreen&) { s.ClearPixels(); }, true},
        {"clear to a colour",
         [](ZGOffScreen& s, const ZGOffScreen&) { s.ClearPixels(kZGColorBlue); }, true},
        {"clear a rectangle",
         [](ZGOffScreen& s, const ZGOffScreen&) {
             s.ClearPixelsRect(kZGColorBlue, {1, 1, 3, 2});
         },
         true},
        {"scroll", [](ZGOffScreen& s, const ZGOffScreen&) { s.ScrollBitmapBy(1, -1); }, true},
        {"copy", [](ZGOffScreen& s, const ZGOffScreen& o) { s.CopyFromBitmap(&o); }, true},
        {"copy a rectangle",
         [](ZGOffScreen& s, const ZGOffScreen& o) {
             s.CopyFromBitmap(&o, {2, 2, 4, 3});
         },
         true},
        {"draw through the context",
         [](ZGOffScreen& s, const ZGOffScreen&) {
             ZGContext ctx = s.GetContextOfBitmap();
             ctx.brush.SetStyleSolid(kZGColorYellow);
             ctx.DrawRect({1, 1, 2, 3});
         },
         true},
        {"scroll by nothing", [](ZGOffScreen& s, const ZGOffScreen&) { s.ScrollBitmapBy(0, 0); },
         false},
        {"copy from outside the other buffer",
         [](ZGOffScreen& s, const ZGOffScreen& o) {
             s.CopyFromBitmap(&o, {40, 40, 50, 50});
         },
         false},
        {"move without resizing",
         [](ZGOffScreen& s, const ZGOffScreen&) {
             // The new rectangle is 5 by 3 like the old one, so only the origin moves; the kept
             // image must then be painted one pixel further right.
             s.ResizeBitmap({2, 1, 7, 4}, false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaggedBuffer t(ZGRect{1, 1, 6, 4}, 1);
        const TaggedBuffer other(ZGRect{0, 0, 8, 8}, 2);
        t.buffer.SetBitmapCacheUsed(true);
        DrawingProbe before(10, 8);
        ASSERT_TRUE(t.buffer.DrawToContext(before.ctx));
        // The first paint makes the image. Without this check, a missing image after the change
        // would prove nothing.
        ASSERT_NE(t.buffer.GetBitmap().GetCachedImage(), nullptr);
        c.change(t.buffer, other.buffer);
        EXPECT_EQ(t.buffer.GetBitmap().GetCachedImage() == nullptr, c.changesPixels);
        // The next paint shows the pixels as they are now.
        DrawingProbe after(10, 8);
        // A fresh probe is used so that nothing from the first paint can hide a wrong second one.
        ASSERT_TRUE(t.buffer.DrawToContext(after.ctx));
        ExpectShows(after, t.buffer);
    }
}

TEST(OffScreen, ResizingKeepsTheCacheSetting) {
    for (bool used : {false, true}) {
        ZGOffScreen s(ZGRect{0, 0, 4, 4}, true);
        s.SetBitmapCacheUsed(used);
        DrawingProbe probe(8, 8);
        ASSERT_TRUE(s.DrawToContext(probe.ctx));
        EXPECT_EQ(s.GetBitmap().GetCachedImage() != nullptr, used);
        // The size must really change, since a mere move would keep the bitmap and its image. The
        // setting has to survive that replacement, while the image of the old pixels must not.
        ASSERT_TRUE(s.ResizeBitmap(ZGRect{0, 0, 6, 5}, true));
        EXPECT_EQ(s.IsBitmapCacheUsed(), used);
        EXPECT_EQ(s.GetBitmap().GetCachedImage(), nullptr);
    }
}

}  // namespace
