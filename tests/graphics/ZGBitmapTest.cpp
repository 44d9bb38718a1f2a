/*
 * Checks bitmaps, the copies and rotation between them, and the native ports that draw into pixel
 * memory. Two vertical directions meet here: pixel colours are addressed with y up, while
 * PixelAddress and the blits count memory rows from the top, so y = height − 1 − row. Most tests
 * fill a bitmap with colours made from positions, run an operation and read each pixel back.
 * Bitmaps either own their memory or, as ZGBitmapOfContext, borrow that of a context or port.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GeometryPrinters.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGBitmapTransform.h"
#include "graphics/low/ZGNativePort.h"

namespace {

// The four memory bytes of a pixel in the bitmap's own order.
std::vector<uint8_t> MemoryBytes(const ZGBitmapBase& b, uint32_t x, uint32_t row) {
    // The second argument is a memory row counted from the top, not a y.
    const uint8_t* p = b.PixelAddress(x, row);
    return std::vector<uint8_t>(p, p + 4);
}

// A colour made from a pixel's position, so that every pixel of a small picture differs.
ZGColor Tag(uint32_t x, uint32_t y) {
    // Adding 1 and keeping the colour opaque makes a tag differ from the zeros of a cleared pixel,
    // even at (0, 0).
    return ZGColor{static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), 7, 255};
}

// Takes the base class so that owned and borrowed bitmaps can both be filled.
void FillTagged(ZGBitmapBase& b) {
    for (uint32_t y = 0; y < b.GetHeight(); ++y) {
        for (uint32_t x = 0; x < b.GetWidth(); ++x) b.SetPixelColor(x, y, Tag(x, y));
    }
}

TEST(Bitmap, SizesAreRoundedAndZeroFilled) {
    // 10.5 rounds to 11 and 3.4 to 3. The row length counts pixels, the byte length is 11·4·3 =
    // 132.
    const ZGBitmap b(ZGSize{10.5, 3.4}, kZGBitmapOptionZeroFill);
    ASSERT_TRUE(b.HasPixels());
    EXPECT_EQ(b.GetWidth(), 11u);
    EXPECT_EQ(b.GetHeight(), 3u);
    EXPECT_EQ(b.GetBytesPerPixel(), 4u);
    EXPECT_EQ(b.GetRowLength(), 11u);
    EXPECT_EQ(b.GetByteLength(), 11u * 4 * 3);
    // Asserting stops at the first wrong byte instead of reporting each one.
    for (uint64_t i = 0; i < b.GetByteLength(); ++i) ASSERT_EQ(b.GetPixels()[i], 0) << i;
}

TEST(Bitmap, RefusedSizesGiveNoPixels) {
    struct Case {
        ZGSize size;
    };
    // Sides that are negative, zero, rounded down to zero (0.4), beyond 32767, too large for an
    // integer, or NaN. 32768 is the first refused side, tried once in each direction.
    const Case cases[] = {
        {{-2, 5}},    {{5, 0}},     {{0.4, 9}},   {{40000, 40000}},
        {{32768, 1}}, {{1, 32768}}, {{1e300, 2}}, {{std::nan(""), 4}},
    };
    for (const Case& c : cases) {
        const ZGBitmap b(c.size, kZGBitmapOptionZeroFill);
        // A refused bitmap can still be used: it reports no bytes, reads as the null colour and
        // hands out a context that declines to draw.
        EXPECT_FALSE(b.HasPixels()) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(b.GetByteLength(), 0u);
        EXPECT_EQ(b.GetPixelColor(0, 0), kZGNullColor);
        EXPECT_FALSE(b.GetContextOfBitmap().DrawRect({0, 0, 1, 1}));
    }
    // The largest side is allowed.
    EXPECT_TRUE(ZGBitmap(32767u, 1u, 0).HasPixels());
}

TEST(Bitmap, PixelZeroIsTheFirstPixelOfTheLastMemoryRow) {
    for (ZGBitmapOptions options : {0u, kZGBitmapOptionLittleEndian}) {
        ZGBitmap b(4u, 4u, options | kZGBitmapOptionZeroFill);
        // Every bitmap stores the native layer's order, whatever was asked.
        EXPECT_EQ(b.IsLittleEndian(), ZGNativePortPixelsAreLittleEndian());
        b.SetPixelColor(0, 0, kZGColorRed);
        // The two layouts are each other's reverse, with alpha last in little-endian order.
        // Neither is simply ZGColor::Word() in memory, where red would sit in the lowest byte.
        const std::vector<uint8_t> red = b.IsLittleEndian()
                                             ? std::vector<uint8_t>{0, 0, 0xFF, 0xFF}
                                             : std::vector<uint8_t>{0xFF, 0xFF, 0, 0};
        EXPECT_EQ(MemoryBytes(b, 0, 3), red);
        EXPECT_EQ(b.GetPixelColor(0, 0), kZGColorRed);
        // One step past either side reads as the null colour instead of touching a neighbouring
        // row or memory beyond the pixels.
        EXPECT_EQ(b.GetPixelColor(4, 0), kZGNullColor);
        EXPECT_EQ(b.GetPixelColor(0, 4), kZGNullColor);
        // Nothing else was written.
        b.SetPixelColor(0, 0, kZGNullColor);
        // With the one red pixel set back to zero, any byte still set would be a stray write.
        for (uint64_t i = 0; i < b.GetByteLength(); ++i) ASSERT_EQ(b.GetPixels()[i], 0) << i;
    }
}

TEST(Bitmap, PixelsKeepTheirBytesUnpremultiplied) {
    ZGBitmap b(2u, 2u, kZGBitmapOptionZeroFill);
    // The channels exceed the alpha on purpose. Premultiplied, 200 would be stored as 200·10/255 ≈
    // 8 and could not be recovered exactly.
    const ZGColor c{200, 100, 50, 10};
    b.SetPixelColor(1, 1, c);
    EXPECT_EQ(b.GetPixelColor(1, 1), c);
}

TEST(Bitmap, ClearPixelsFillsEveryWordOrZeroes) {
    // Made without zero fill, so the first clear has to write each pixel itself.
    ZGBitmap b(3u, 2u, 0);
    const ZGColor c{1, 2, 3, 4};
    b.ClearPixels(c);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(b.GetPixelColor(x, y), c);
    }
    b.ClearPixels(kZGNullColor);
    for (uint64_t i = 0; i < b.GetByteLength(); ++i) ASSERT_EQ(b.GetPixels()[i], 0) << i;
    // Fills the bitmap again, so that the call without a colour has something to clear.
    b.ClearPixels(c);
    b.ClearPixels();
    for (uint64_t i = 0; i < b.GetByteLength(); ++i) ASSERT_EQ(b.GetPixels()[i], 0) << i;
}

TEST(Bitmap, ClearPixelsRectFillsRoundedClippedPixels) {
    struct Case {
        ZGRect rect;
        std::vector<ZGPoint> filled;  // y-up pixels
    };
    // Edges are rounded first and then clipped to the bitmap. {−5, 3.4, 0.6, 9} becomes x 0 to 1
    // and y 3 to 4, the single pixel (0, 3); 3.5 and 3.6 both round to 4, which leaves no width. A
    // NaN edge counts as 0.
    const Case cases[] = {
        {{0, 0, 2, 1}, {{0, 0}, {1, 0}}}, {{-5, 3.4, 0.6, 9}, {{0, 3}}},
        {{3.5, 2.5, 3.6, 3.6}, {}},       {{10, 10, 12, 12}, {}},
        {{-3, -3, -1, -1}, {}},           {{std::nan(""), 0, 1, 1}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        ZGBitmap b(4u, 4u, kZGBitmapOptionZeroFill);
        b.ClearPixelsRect(kZGColorBlue, c.rect);
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                bool expected = false;
                for (const ZGPoint& p : c.filled) expected |= p == ZGPoint{double(x), double(y)};
                EXPECT_EQ(b.GetPixelColor(x, y), expected ? kZGColorBlue : kZGNullColor)
                    << "rect " << c.rect.x0 << "," << c.rect.y0 << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(BitmapTransform, BlitToSelfMovesRowsUp) {
    ZGBitmap b(3u, 4u, kZGBitmapOptionZeroFill);
    FillTagged(b);
    // The destination comes before the source, both in memory rows from the top. Four rows from
    // row 1 would run past the end, so only three are copied.
    ASSERT_TRUE(ZGBitmapTransform::FastBlitToSelf(b, {0, 0}, {0, 1}, {3, 4}));
    for (uint32_t row = 0; row < 4; ++row) {
        // Memory row r took row r + 1; the last row keeps its old content.
        const uint32_t sourceRow = row < 3 ? row + 1 : 3;
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(b.GetPixelColor(x, 3 - row), Tag(x, 3 - sourceRow)) << x << "," << row;
        }
    }
}

TEST(BitmapTransform, OverlappingBlitsCopyAsThroughABuffer) {
    struct Case {
        ZGPoint dstAt, srcAt;
        ZGSize size;
    };
    // The shifts go in opposite directions because an overlapping copy must start from a different
    // end for each: moving down from the top row would overwrite rows before they are read. The
    // last case also starts outside the bitmap on both sides and asks for more than fits.
    const Case cases[] = {
        {{1, 1}, {0, 0}, {4, 4}},   {{0, 0}, {1, 1}, {4, 4}}, {{2, 0}, {0, 0}, {5, 5}},
        {{0, 0}, {2, 0}, {5, 5}},   {{1, 0}, {0, 1}, {5, 5}}, {{0, 1}, {1, 0}, {5, 5}},
        {{-1, 2}, {1, -1}, {9, 9}},
    };
    for (const Case& c : cases) {
        ZGBitmap b(5u, 5u, kZGBitmapOptionZeroFill);
        FillTagged(b);
        // Filled with the same tags, this second bitmap serves as the picture before the copy.
        ZGBitmap before(5u, 5u, kZGBitmapOptionZeroFill);
        FillTagged(before);
        ASSERT_TRUE(ZGBitmapTransform::FastBlitToSelf(b, c.dstAt, c.srcAt, c.size));
        // The independent model: every destination pixel in range takes the source pixel's
        // value of before the copy.
        for (int row = 0; row < 5; ++row) {
            for (int x = 0; x < 5; ++x) {
                // The offset within the copied area, counted from its unclipped corner. In the
                // last case pixel (0, 3) has offset (1, 1) and so takes source pixel (2, 0).
                const int kx = x - static_cast<int>(c.dstAt.x);
                const int ky = row - static_cast<int>(c.dstAt.y);
                const int sx = static_cast<int>(c.srcAt.x) + kx;
                const int sy = static_cast<int>(c.srcAt.y) + ky;
                const bool copied = kx >= 0 && ky >= 0 && kx < c.size.width && ky < c.size.height &&
                                    sx >= 0 && sy >= 0 && sx < 5 && sy < 5;
                const ZGColor expected =
                    copied ? before.GetPixelColor(sx, 4 - sy) : before.GetPixelColor(x, 4 - row);
                EXPECT_EQ(b.GetPixelColor(x, 4 - row), expected) << x << "," << row;
            }
        }
    }
}

TEST(BitmapTransform, BlitRefusesMissingPixels) {
    ZGBitmap empty;
    ZGBitmap b(2u, 2u, kZGBitmapOptionZeroFill);
    EXPECT_FALSE(ZGBitmapTransform::FastBlitToBitmap(b, empty, {0, 0}, {0, 0}, {2, 2}));
    EXPECT_FALSE(ZGBitmapTransform::FastBlitToBitmap(empty, b, {0, 0}, {0, 0}, {2, 2}));
    EXPECT_FALSE(ZGBitmapTransform::FastRotate90(b, empty));
    EXPECT_FALSE(ZGBitmapTransform::FastRotate90(b, b));
    // A different object over the same memory: rotation must be refused for shared pixels, not
    // just for the same bitmap. The square size rules out a mismatch of dimensions as the cause.
    ZGBitmapOfContext same(b.GetContextOfBitmap(), 0);
    EXPECT_FALSE(ZGBitmapTransform::FastRotate90(same, b));
}

// A borrowed bitmap over memory whose rows are longer than its pixels.
struct PaddedPixels {
    // Each row holds 12 bytes of pixels and 8 of padding, 20 in all. The port accepts this because
    // it is a multiple of the 4-byte pixel.
    static constexpr uint32_t kWidth = 3, kHeight = 4, kRowBytes = kWidth * 4 + 8;
    // Must stay declared before port: members are initialised in order, so the port gets a valid
    // address, and destroyed in reverse, so it goes before the memory it points into. A copy of
    // the struct would not have a port on its own memory.
    std::vector<uint8_t> memory = std::vector<uint8_t>(kRowBytes * kHeight, 0xAB);
    ZGNativePortPtr port =
        ZGNativePortCreateForPixels(memory.data(), kWidth, kHeight, kRowBytes, 1.0);
};

TEST(BitmapTransform, WholeCopiesBetweenPaddedAndPackedRowsGoRowByRow) {
    PaddedPixels padded;
    ASSERT_NE(padded.port, nullptr);
    ZGBitmapOfContext borrowed(padded.port.get(), 0);
    ASSERT_TRUE(borrowed.HasPixels());
    // Row length and byte length include the padding: 5 pixels a row and 20·4 = 80 bytes, against
    // 48 for the packed bitmap.
    EXPECT_EQ(borrowed.GetRowLength(), PaddedPixels::kRowBytes / 4);
    EXPECT_EQ(borrowed.GetByteLength(), uint64_t{PaddedPixels::kRowBytes} * PaddedPixels::kHeight);
    FillTagged(borrowed);

    ZGBitmap packed(PaddedPixels::kWidth, PaddedPixels::kHeight, kZGBitmapOptionZeroFill);
    // Copying the whole memory as one block would put padding into the second packed row, so the
    // differing row lengths force a copy row by row.
    ASSERT_TRUE(ZGBitmapTransform::FastBlitToBitmap(packed, borrowed, {0, 0}, {0, 0},
                                                    {PaddedPixels::kWidth, PaddedPixels::kHeight}));
    ZGBitmap back(PaddedPixels::kWidth, PaddedPixels::kHeight, kZGBitmapOptionZeroFill);
    FillTagged(back);
    // Wipes the tags, so those found at the end can only come from the copy back.
    borrowed.ClearPixels(kZGNullColor);
    ASSERT_TRUE(ZGBitmapTransform::FastBlitToBitmap(borrowed, back, {0, 0}, {0, 0},
                                                    {PaddedPixels::kWidth, PaddedPixels::kHeight}));
    for (uint32_t y = 0; y < PaddedPixels::kHeight; ++y) {
        for (uint32_t x = 0; x < PaddedPixels::kWidth; ++x) {
            EXPECT_EQ(packed.GetPixelColor(x, y), Tag(x, y));
            EXPECT_EQ(borrowed.GetPixelColor(x, y), Tag(x, y));
        }
    }
}

TEST(BitmapTransform, WholeCopyOfABitmapOntoItselfDoesNothing) {
    ZGBitmap b(2u, 2u, kZGBitmapOptionZeroFill);
    FillTagged(b);
    ZGBitmapOfContext same(b.GetPort(), 0);
    // Unlike a rotation, a copy onto the same pixels at the same place succeeds, since the result
    // is already there.
    EXPECT_TRUE(ZGBitmapTransform::FastBlitToBitmap(same, b, {0, 0}, {0, 0}, {2, 2}));
    EXPECT_EQ(b.GetPixelColor(1, 1), Tag(1, 1));
}

TEST(BitmapTransform, Rotate90TurnsCounterClockwise) {
    ZGBitmap src(3u, 2u, kZGBitmapOptionZeroFill);
    FillTagged(src);
    ZGBitmap dst(2u, 3u, kZGBitmapOptionZeroFill);
    ASSERT_TRUE(ZGBitmapTransform::FastRotate90(dst, src));
    // The source's top-right pixel lands in the destination's top-left pixel.
    EXPECT_EQ(dst.GetPixelColor(0, 2), src.GetPixelColor(2, 1));
    // Every pixel: dst (column i, row 2 − j) = src (column j, row i), in memory rows.
    for (uint32_t i = 0; i < 2; ++i) {
        for (uint32_t j = 0; j < 3; ++j) {
            // In y-up terms this is dst(i, j) = src(j, 1 − i); i = 0 and j = 2 give the corner
            // checked above.
            const uint32_t dstRow = 2 - j;
            EXPECT_EQ(dst.GetPixelColor(i, 2 - dstRow), src.GetPixelColor(j, 1 - i)) << i << j;
        }
    }
}

TEST(Bitmap, BorrowedBitmapSeesTheOwnersPixels) {
    ZGBitmap owner(3u, 3u, kZGBitmapOptionZeroFill);
    owner.SetPixelColor(2, 1, kZGColorGreen);
    ZGBitmapOfContext borrowed(owner.GetContextOfBitmap(), 0);
    ASSERT_TRUE(borrowed.HasPixels());
    EXPECT_EQ(borrowed.IsLittleEndian(), owner.IsLittleEndian());
    EXPECT_EQ(borrowed.GetPixelColor(2, 1), kZGColorGreen);
    // Closing lets go of the borrowed pixels only; the owner keeps its memory and picture.
    borrowed.LowCloseBitmap();
    EXPECT_FALSE(borrowed.HasPixels());
    EXPECT_EQ(owner.GetPixelColor(2, 1), kZGColorGreen);
    EXPECT_FALSE(ZGBitmapOfContext(nullptr, 0).HasPixels());
}

TEST(NativePort, RefusesLayoutsItCannotDraw) {
    // Far more memory than any layout below needs, so a refusal depends on the arguments alone.
    std::vector<uint8_t> memory(64 * 4);
    EXPECT_EQ(ZGNativePortCreateForPixels(nullptr, 2, 2, 8, 1.0), nullptr);
    // Four pixels need 16 bytes a row, more than the 12 given; the next call's 9 bytes are enough
    // for two pixels but not a multiple of 4. After that, 0 and NaN are refused as the last
    // argument.
    EXPECT_EQ(ZGNativePortCreateForPixels(memory.data(), 4, 2, 12, 1.0), nullptr);
    EXPECT_EQ(ZGNativePortCreateForPixels(memory.data(), 2, 2, 9, 1.0), nullptr);
    EXPECT_EQ(ZGNativePortCreateForPixels(memory.data(), 2, 2, 8, 0.0), nullptr);
    EXPECT_EQ(ZGNativePortCreateForPixels(memory.data(), 2, 2, 8, std::nan("")), nullptr);
    EXPECT_NE(ZGNativePortCreateForPixels(memory.data(), 2, 2, 8, 2.0), nullptr);
}

}  // namespace
