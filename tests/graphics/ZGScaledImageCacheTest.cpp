// The scaled copies of pictures: a draw through a copy shows the pixels of the direct draw within
// rounding, whatever the port's scale, the transforms, the alpha, the colour factor, the clip and
// the antialiasing; a copy is made once for the device pixels it serves and again for new ones;
// the copies share one budget, the least recently drawn going first.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/images/ZGScaledImage.h"
#include "graphics/images/ZGScaledImageCache.h"
#include "graphics/low/ZGImagePixels.h"
#include "graphics/low/ZGNativePort.h"
#include "tests/graphics/ImageFileBytes.h"
#include "tests/kernel/FileTestSupport.h"

namespace {

// A picture with detail at every scale: smooth ramps, a sharp-edged checkerboard in one quarter
// and a half-transparent band, so that a filter that samples elsewhere shows.
ZGImage DetailedPicture(uint32_t width, uint32_t height) {
    ZGBitmap bitmap(width, height, kZGBitmapOptionZeroFill);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            ZGColor c{static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height),
                      static_cast<uint8_t>((x * 7 + y * 3) % 256), 255};
            if (x < width / 2 && y < height / 2 && ((x / 3 + y / 3) % 2) == 0) {
                c = ZGColor{250, 250, 250, 255};
            }
            if (y > height * 3 / 4) c.alpha = 128;
            bitmap.SetPixelColor(x, y, c);
        }
    }
    return ZGImage(bitmap);
}

// A port over memory of its own, at a display scale, filled with a background: the screen's
// native view or an export page.
class Port {
public:
    Port(uint32_t width, uint32_t height, double scale, ZGColor background)
        : fMemory(size_t{width} * height * 4), fWidth(width), fHeight(height) {
        fPort = ZGNativePortCreateForPixels(fMemory.data(), width, height, width * 4, scale);
        ZGContext fill = Context();
        fill.ClearPixels(background);
        ZGNativePortFlush(fPort.get());
    }
    // A port whose pixels are all transparent.
    Port(uint32_t width, uint32_t height, double scale)
        : fMemory(size_t{width} * height * 4), fWidth(width), fHeight(height) {
        fPort = ZGNativePortCreateForPixels(fMemory.data(), width, height, width * 4, scale);
    }
    ZGContext Context() const {
        const double scale = ZGNativePortGetScale(fPort.get());
        return ZGContext(fPort.get(), ZGSize{fWidth / scale, fHeight / scale});
    }
    // How the channels of this port's pixels differ from the other's: the largest difference,
    // the share of channels that differ by more than one unit, and the mean difference; then the
    // largest difference of alpha alone, which over transparent ports tells how far the
    // picture's edges differ.
    struct Difference {
        int largest = 0;
        double shareAboveOne = 0.0;
        double mean = 0.0;
        int largestAlpha = 0;
    };
    Difference DifferenceFrom(const Port& other) const {
        ZGNativePortFlush(fPort.get());
        ZGNativePortFlush(other.fPort.get());
        Difference difference;
        size_t aboveOne = 0;
        double sum = 0.0;
        for (size_t i = 0; i < fMemory.size(); ++i) {
            const int d = std::abs(int(fMemory[i]) - int(other.fMemory[i]));
            difference.largest = std::max(difference.largest, d);
            aboveOne += d > 1 ? 1 : 0;
            sum += d;
        }
        for (size_t i = 0; i < fMemory.size(); i += 4) {
            // 32-bit pixels in the processor's order: alpha is the high byte.
            uint32_t mine = 0;
            uint32_t theirs = 0;
            std::memcpy(&mine, &fMemory[i], 4);
            std::memcpy(&theirs, &other.fMemory[i], 4);
            difference.largestAlpha =
                std::max(difference.largestAlpha, std::abs(int(mine >> 24) - int(theirs >> 24)));
        }
        difference.shareAboveOne = static_cast<double>(aboveOne) / fMemory.size();
        difference.mean = sum / static_cast<double>(fMemory.size());
        return difference;
    }
    // The centre of the pixels' alpha, in device pixels from the top left corner: where a
    // picture drawn over a transparent port stands, to a small fraction of a pixel.
    ZGPoint AlphaCentre() const {
        ZGNativePortFlush(fPort.get());
        double sum = 0.0;
        double x = 0.0;
        double y = 0.0;
        for (uint32_t row = 0; row < fHeight; ++row) {
            for (uint32_t column = 0; column < fWidth; ++column) {
                // 32-bit pixels in the processor's order: alpha is the high byte.
                uint32_t pixel = 0;
                std::memcpy(&pixel, &fMemory[(size_t{row} * fWidth + column) * 4], 4);
                const double alpha = pixel >> 24;
                sum += alpha;
                x += alpha * (column + 0.5);
                y += alpha * (row + 0.5);
            }
        }
        return sum > 0.0 ? ZGPoint{x / sum, y / sum} : ZGPoint{};
    }
    // How many pixels differ from the background they were filled with.
    size_t Painted(ZGColor background) const {
        Port blank(fWidth, fHeight, ZGNativePortGetScale(fPort.get()), background);
        ZGNativePortFlush(fPort.get());
        size_t count = 0;
        for (size_t i = 0; i < fMemory.size(); i += 4)
            count += std::equal(&fMemory[i], &fMemory[i] + 4, &blank.fMemory[i]) ? 0 : 1;
        return count;
    }

private:
    std::vector<uint8_t> fMemory;
    uint32_t fWidth;
    uint32_t fHeight;
    ZGNativePortPtr fPort;
};

// A photograph's kinds of detail, opaque, in the little-endian byte order: a sky's ramp, a soft
// sun, ground of fine grain and 9-pixel stripes, a dark house with hard edges and lit windows,
// and a white mast 3 pixels wide, so that a picture reduced by its blocks and one reduced by the
// drawing's filter differ wherever they can.
ZGImagePixels PhotoLikePixels(uint32_t width, uint32_t height) {
    ZGImagePixels image;
    image.width = width;
    image.height = height;
    image.rowBytes = width * 4;
    image.littleEndian = true;
    image.pixels.resize(size_t{image.rowBytes} * height);
    const auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width;
            const double v = (y + 0.5) / height;
            double r = 90 + 100 * v;
            double g = 140 + 80 * v;
            double b = 230 - 40 * v;
            const double sun = std::clamp((0.1 - std::hypot(u - 0.75, v - 0.2)) / 0.03, 0.0, 1.0);
            r += (255 - r) * sun;
            g += (240 - g) * sun;
            b += (200 - b) * sun;
            if (v >= 0.6) {
                const double grain = static_cast<double>((x * 73856093u ^ y * 19349663u) % 41) - 20;
                const double stripes = 25 * std::sin(2 * std::numbers::pi * x / 9.0);
                r = 70 + grain + stripes;
                g = 110 + grain + stripes;
                b = 40 + grain;
            }
            if (u >= 0.15 && u < 0.4 && v >= 0.45 && v < 0.75) {
                const bool window = std::fmod(u * 20, 1.0) < 0.4 && std::fmod(v * 12, 1.0) < 0.4;
                r = window ? 250 : 60;
                g = window ? 220 : 40;
                b = window ? 120 : 35;
            }
            if (x >= width * 11 / 20 && x < width * 11 / 20 + 3 && v >= 0.1 && v < 0.6) {
                r = g = b = 240;
            }
            uint8_t* p = image.pixels.data() + size_t{y} * image.rowBytes + size_t{x} * 4;
            p[0] = clamp(b);
            p[1] = clamp(g);
            p[2] = clamp(r);
            p[3] = 255;
        }
    }
    return image;
}

// The picture as a JPEG file's bytes at quality 90, as the program writes them (YCbCr, chroma
// halved both ways).
Bytes RgbJpeg(const ZGImagePixels& image) {
    Bytes bytes;
    EXPECT_TRUE(ZGImageFile::Encode(image, kZGImageFileJPEG, 0.9, false, &bytes));
    return bytes;
}

// The same picture as a CMYK JPEG as Adobe applications store it (components inverted: 255 is no
// ink), the black taking the darkness that the three colours share.
Bytes CmykJpeg(const ZGImagePixels& image) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &out, &size);
    jpeg.image_width = image.width;
    jpeg.image_height = image.height;
    jpeg.input_components = 4;
    jpeg.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<JSAMPLE> row(size_t{image.width} * 4);
    while (jpeg.next_scanline < jpeg.image_height) {
        const uint8_t* p = image.pixels.data() + size_t{jpeg.next_scanline} * image.rowBytes;
        for (uint32_t x = 0; x < image.width; ++x, p += 4) {
            // Little-endian pixels: blue, green, red.
            const int light = std::max({p[0], p[1], p[2], uint8_t{1}});
            row[x * 4 + 0] = static_cast<JSAMPLE>(p[2] * 255 / light);
            row[x * 4 + 1] = static_cast<JSAMPLE>(p[1] * 255 / light);
            row[x * 4 + 2] = static_cast<JSAMPLE>(p[0] * 255 / light);
            row[x * 4 + 3] = static_cast<JSAMPLE>(light);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The JPEG with an EXIF block after its start marker whose orientation tag says that the picture
// is to be turned a quarter clockwise (6), as a camera held upright writes it.
Bytes WithExifOrientation(const Bytes& jpeg) {
    // "Exif", the TIFF header (little-endian, first directory at 8), then a directory of one
    // entry: tag 0x0112 (orientation), type 3 (short), count 1, value 6; no next directory.
    const Bytes exif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                        0x12, 0x01, 3,   0,   1, 0, 0,   0,   6,  0, 0, 0, 0, 0, 0, 0};
    const size_t length = exif.size() + 2;
    const Bytes marker = {0xFF, 0xE1, static_cast<uint8_t>(length >> 8),
                          static_cast<uint8_t>(length & 0xFF)};
    // The start marker, the EXIF block, then the rest of the file.
    Bytes tagged(jpeg.size() + marker.size() + exif.size());
    auto next = std::copy_n(jpeg.begin(), 2, tagged.begin());
    next = std::copy(marker.begin(), marker.end(), next);
    next = std::copy(exif.begin(), exif.end(), next);
    std::copy(jpeg.begin() + 2, jpeg.end(), next);
    return tagged;
}

// Restores the shared cache's budget and that of the decoded pictures.
class ScaledImageCacheTest : public ::testing::Test {
protected:
    void TearDown() override {
        ZGScaledImageCache::sShared.SetBudget(ZGScaledImageCache::kDefaultBudget);
        ZGDecodedPictures::sShared.SetBudget(ZGDecodedPictures::kDefaultBudget);
    }
    static uint64_t Made() { return ZGScaledImageCache::sShared.GetMadeCount(); }
};

// How one draw is set up: the port, then the context's and the draw's own state.
struct DrawCase {
    const char* name;
    double portScale;
    ZGColor background;
    ZGAffineTransform view;
    ZGAffineTransform placed;
    ZGImageQuality quality;
    double alpha;
    bool antialias;
    ZGRect clip;  // empty: none
};

constexpr ZGColor kGrey{90, 100, 110, 255};
constexpr ZGColor kClear{0, 0, 0, 0};
const ZGRect kNoClip{0, 0, 0, 0};

// A 600 × 450 picture reduced about 4 times into a 150-unit-wide place, then shown through views
// like a Score's (scaled, moved by fractions of a pixel, flipped), turned, faded, clipped, without
// antialiasing, enlarged, and on ports of display scale 1.5 and 2.
const DrawCase kDrawCases[] = {
    {"reduced", 1.0, kGrey, kZGAffineTransformIdentity,
     ZGAffineTransform{0.25, 0, 0, 0.25, 20.3, 15.7}, kZGImageQualityHigh, 1.0, true, kNoClip},
    {"score view", 1.0, kGrey, ZGAffineTransform{0.8, 0, 0, 1.3, -7.25, 3.6},
     ZGAffineTransform{0.25, 0, 0, 0.2, 30.1, 20.9}, kZGImageQualityHigh, 1.0, true, kNoClip},
    {"flipped view", 1.0, kGrey, ZGAffineTransform{1.0, 0, 0, -1.0, 0, 250},
     ZGAffineTransform{0.3, 0, 0, 0.3, 10.5, 40.25}, kZGImageQualityHigh, 1.0, true, kNoClip},
    {"turned", 1.0, kGrey, kZGAffineTransformIdentity,
     ZGAffineTransformConcat(
         ZGAffineTransformMakeScale(0.22, 0.22),
         ZGAffineTransformConcat(ZGAffineTransformMakeRotation(0.6),
                                 ZGAffineTransformMakeTranslation(120.4, 30.2))),
     kZGImageQualityHigh, 1.0, true, kNoClip},
    {"faded over transparency", 1.0, kClear, kZGAffineTransformIdentity,
     ZGAffineTransform{0.25, 0, 0, 0.25, 20.3, 15.7}, kZGImageQualityHigh, 0.45, true, kNoClip},
    {"clipped", 1.0, kGrey, ZGAffineTransformMakeTranslation(3.5, 2.25),
     ZGAffineTransform{0.25, 0, 0, 0.25, 20.3, 15.7}, kZGImageQualityHigh, 1.0, true,
     ZGRect{40.5, 30.25, 120.75, 90.5}},
    {"no antialiasing", 1.0, kGrey, kZGAffineTransformIdentity,
     ZGAffineTransform{0.25, 0, 0, 0.25, 20.3, 15.7}, kZGImageQualityHigh, 1.0, false, kNoClip},
    {"default quality", 1.0, kGrey, kZGAffineTransformIdentity,
     ZGAffineTransform{0.25, 0, 0, 0.25, 20.3, 15.7}, kZGImageQualityDefault, 1.0, true, kNoClip},
    {"low quality", 1.0, kGrey, kZGAffineTransformIdentity,
     ZGAffineTransform{0.25, 0, 0, 0.25, 20.3, 15.7}, kZGImageQualityLow, 1.0, true, kNoClip},
    {"enlarged, partly off the port", 1.0, kGrey, kZGAffineTransformIdentity,
     ZGAffineTransform{1.7, 0, 0, 1.7, -300.4, -120.6}, kZGImageQualityHigh, 1.0, true, kNoClip},
    {"display scale 1.5", 1.5, kGrey, ZGAffineTransform{0.9, 0, 0, 1.1, 2.3, -1.7},
     ZGAffineTransform{0.25, 0, 0, 0.25, 20.3, 15.7}, kZGImageQualityHigh, 1.0, true, kNoClip},
    {"display scale 2, clipped", 2.0, kGrey, kZGAffineTransformIdentity,
     ZGAffineTransform{0.2, 0, 0, 0.2, 11.1, 9.9}, kZGImageQualityHigh, 0.8, true,
     ZGRect{15, 12, 70, 60}},
};

ZGContext ContextOf(const Port& port, const DrawCase& c) {
    ZGContext ctx = port.Context();
    ctx.transform = c.view;
    ctx.alpha = c.alpha;
    ctx.flags = c.antialias ? kZGContextFlagAntialias : 0;
    if (c.clip.x1 > c.clip.x0) ctx.SetClipRect(c.clip);
    return ctx;
}

// Within rounding: blending in two steps rounds twice (one unit), and the filter's sample
// positions, computed in fixed point from a matrix that the copy's shift changes, may fall on the
// other side of a sample phase where the picture has a hard edge. Over a checkerboard of 2-pixel
// cells, the worst case, 60 random reductions, turns and display scales gave at most 3 units, on
// about one channel in a thousand.
void ExpectSamePixels(const Port& drawn, const Port& direct) {
    const Port::Difference difference = drawn.DifferenceFrom(direct);
    EXPECT_LE(difference.largest, 3);
    EXPECT_LE(difference.shareAboveOne, 0.002);
}

TEST_F(ScaledImageCacheTest, ACopyShowsThePixelsOfTheDirectDraw) {
    const ZGImage picture = DetailedPicture(600, 450);
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.name);
        const int owner = 0;
        Port direct(240, 180, c.portScale, c.background);
        Port first(240, 180, c.portScale, c.background);
        Port again(240, 180, c.portScale, c.background);
        ASSERT_TRUE(ContextOf(direct, c).DrawImage(picture, ZGPoint{}, c.placed, c.quality));
        const uint64_t made = Made();
        ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, ContextOf(first, c), picture,
                                                          ZGPoint{}, c.placed, c.quality));
        EXPECT_EQ(Made(), made + 1) << "the first draw makes the copy";
        ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, ContextOf(again, c), picture,
                                                          ZGPoint{}, c.placed, c.quality));
        EXPECT_EQ(Made(), made + 1) << "the second draw uses it";
        EXPECT_GT(direct.Painted(c.background), 1000u) << "the picture must show";
        ExpectSamePixels(first, direct);
        ExpectSamePixels(again, direct);
        ZGScaledImageCache::sShared.DropCopies(&owner);
    }
}

// A view that moves by whole device pixels (a scroll, or rounding noise), zooms, even by a tenth of
// a pixel across the picture, or changes the drawing's quality or antialiasing: what each costs in
// copies, the pixels always those of the direct draw. (A move by a fraction of a pixel: see
// APictureMovedByAFractionOfAPixelDrawsFromItsCopyAtItsPlace.)
TEST_F(ScaledImageCacheTest, ACopyServesTheSameDevicePixelsMovedByWholePixels) {
    const ZGImage picture = DetailedPicture(600, 450);
    const ZGAffineTransform placed{0.25, 0, 0, 0.25, 20.3, 15.7};
    const double scale = 1.5;
    struct Step {
        const char* name;
        ZGAffineTransform view;
        ZGImageQuality quality;
        bool antialias;
        bool makesCopy;
    };
    // Scrolls of a Score at display scale 1.5: 3 device pixels are 2 units. The scroll left by
    // 2 units, snapped to whole pixels, comes back with a rounding error far below a pixel.
    const Step steps[] = {
        {"as first drawn", ZGAffineTransformMakeTranslation(5, 4), kZGImageQualityHigh, true, true},
        {"unchanged", ZGAffineTransformMakeTranslation(5, 4), kZGImageQualityHigh, true, false},
        {"scrolled by 3 device pixels", ZGAffineTransformMakeTranslation(7, 4), kZGImageQualityHigh,
         true, false},
        {"scrolled back with rounding noise",
         ZGAffineTransformMakeTranslation(5 + 1e-12, 4 - 1e-12), kZGImageQualityHigh, true, false},
        {"zoomed", ZGAffineTransform{1.25, 0, 0, 1.25, 5, 4}, kZGImageQualityHigh, true, true},
        // 281.25 device pixels across made 0.11 wider.
        {"zoomed by a tenth of a pixel", ZGAffineTransform{1.2505, 0, 0, 1.25, 5, 4},
         kZGImageQualityHigh, true, true},
        {"another quality", ZGAffineTransform{1.25, 0, 0, 1.25, 5, 4}, kZGImageQualityDefault, true,
         true},
        {"antialiasing off", ZGAffineTransform{1.25, 0, 0, 1.25, 5, 4}, kZGImageQualityDefault,
         false, true},
    };
    const int owner = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Port direct(240, 180, scale, kGrey);
        Port cached(240, 180, scale, kGrey);
        const DrawCase c{step.name,    scale, kGrey,          step.view, placed,
                         step.quality, 1.0,   step.antialias, kNoClip};
        ASSERT_TRUE(ContextOf(direct, c).DrawImage(picture, ZGPoint{}, placed, step.quality));
        const uint64_t made = Made();
        ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, ContextOf(cached, c), picture,
                                                          ZGPoint{}, placed, step.quality));
        EXPECT_EQ(Made(), made + (step.makesCopy ? 1 : 0));
        ExpectSamePixels(cached, direct);
    }
    ZGScaledImageCache::sShared.DropCopies(&owner);
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&owner), 0u);
}

// A picture zoomed wider and taller than the port (600 × 450 enlarged to 1020 × 765 in a 240 × 180
// port), scrolled ten times by 20 pixels, then by 500: the copy holds the whole picture when it
// fits in a copy's share of the budget, else the part shown with a port's margin on each side
// (720 × 540), so that only the jump past the margin makes a new copy.
TEST_F(ScaledImageCacheTest, APictureZoomedPastThePortScrollsThroughOneCopy) {
    const ZGImage picture = DetailedPicture(600, 450);
    const ZGAffineTransform placed{1.7, 0, 0, 1.7, -0.4, 0.6};
    const double marginBytes = 720.0 * 540 * 4;
    const double wholeBytes = 1020.0 * 765 * 4;
    struct Case {
        const char* name;
        size_t budget;
        bool jumpMakesCopy;
    };
    const Case cases[] = {
        {"the whole picture fits", ZGScaledImageCache::kDefaultBudget, false},
        {"the part shown with its margins",
         static_cast<size_t>((marginBytes + wholeBytes) / 2) *
             ZGScaledImageCache::kCopyShareDivisor,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZGScaledImageCache::sShared.SetBudget(c.budget);
        const int owner = 0;
        const uint64_t made = Made();
        for (int step = 0; step <= 11; ++step) {
            SCOPED_TRACE(step);
            const double x = step <= 10 ? -20.0 * step : -700.0;
            const DrawCase d{"scroll", 1.0,
                             kGrey,    ZGAffineTransformMakeTranslation(x, -300),
                             placed,   kZGImageQualityHigh,
                             1.0,      true,
                             kNoClip};
            Port direct(240, 180, 1.0, kGrey);
            Port cached(240, 180, 1.0, kGrey);
            ASSERT_TRUE(ContextOf(direct, d).DrawImage(picture, ZGPoint{}, placed, d.quality));
            ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, ContextOf(cached, d), picture,
                                                              ZGPoint{}, placed, d.quality));
            const uint64_t expected = step == 0 ? 1 : step <= 10 ? 1 : c.jumpMakesCopy ? 2 : 1;
            EXPECT_EQ(Made(), made + expected);
            EXPECT_LE(ZGScaledImageCache::sShared.GetBytes(), c.budget);
            ExpectSamePixels(cached, direct);
        }
        ZGScaledImageCache::sShared.DropCopies(&owner);
    }
}

// Two views showing parts of one picture too far apart for one copy, repainted in turn (a split
// window): each draws from its own copy, whichever was drawn last.
TEST_F(ScaledImageCacheTest, TwoViewsOfOnePictureEachKeepTheirCopy) {
    const ZGImage picture = DetailedPicture(600, 450);
    const ZGAffineTransform placed{1.7, 0, 0, 1.7, -0.4, 0.6};
    // Room in a copy's share for 720 × 540, not for the 1020 × 765 picture.
    ZGScaledImageCache::sShared.SetBudget(size_t{720} * 600 * 4 *
                                          ZGScaledImageCache::kCopyShareDivisor);
    const ZGAffineTransform views[] = {ZGAffineTransformMakeTranslation(0, -300),
                                       ZGAffineTransformMakeTranslation(-780, -20)};
    const int owner = 0;
    const uint64_t made = Made();
    for (int repaint = 0; repaint < 20; ++repaint) {
        SCOPED_TRACE(repaint);
        const DrawCase d{"view", 1.0,  kGrey,  views[repaint % 2], placed, kZGImageQualityHigh,
                         1.0,    true, kNoClip};
        Port direct(240, 180, 1.0, kGrey);
        Port cached(240, 180, 1.0, kGrey);
        ASSERT_TRUE(ContextOf(direct, d).DrawImage(picture, ZGPoint{}, placed, d.quality));
        ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, ContextOf(cached, d), picture,
                                                          ZGPoint{}, placed, d.quality));
        EXPECT_EQ(Made(), made + std::min(repaint + 1, 2));
        ExpectSamePixels(cached, direct);
    }
    ZGScaledImageCache::sShared.DropCopies(&owner);
}

// The nine views of a fully split window over one picture, each at its own zoom and scroll,
// repainted in turn: each view's first repaint makes its copy, and every later one draws from it,
// whatever the number of views; a budget with room for fewer copies keeps the bytes within it.
TEST_F(ScaledImageCacheTest, EveryViewOfOnePictureKeepsItsCopyWithinTheBudget) {
    const ZGImage picture = DetailedPicture(600, 450);
    const ZGAffineTransform placed{0.25, 0, 0, 0.25, 20.3, 15.7};
    constexpr int kViews = 9;
    std::vector<ZGAffineTransform> views;
    size_t allCopiesBytes = 0;
    for (int v = 0; v < kViews; ++v) {
        // Zoomed by 0.6 to 2.2, the picture shown wider or taller than the port by some views.
        const double zoomX = 0.6 + 0.2 * v;
        const double zoomY = 2.2 - 0.15 * v;
        views.push_back(ZGAffineTransform{zoomX, 0, 0, zoomY, -7.5 * v, 3.25 - 4.0 * v});
        allCopiesBytes +=
            static_cast<size_t>(std::ceil(150 * zoomX + 1) * std::ceil(112.5 * zoomY + 1) * 4);
    }
    struct Case {
        const char* name;
        size_t budget;
        int rounds;
        bool keepsAll;
    };
    const Case cases[] = {
        {"room for every view's copy", ZGScaledImageCache::kDefaultBudget, 10, true},
        {"room for about half of them", allCopiesBytes / 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZGScaledImageCache::sShared.SetBudget(c.budget);
        const int owner = 0;
        const uint64_t made = Made();
        for (int round = 0; round < c.rounds; ++round) {
            for (int v = 0; v < kViews; ++v) {
                SCOPED_TRACE(::testing::Message() << "round " << round << ", view " << v);
                const DrawCase d{"view", 1.0,  kGrey,  views[v], placed, kZGImageQualityHigh,
                                 1.0,    true, kNoClip};
                Port direct(240, 180, 1.0, kGrey);
                Port cached(240, 180, 1.0, kGrey);
                ASSERT_TRUE(ContextOf(direct, d).DrawImage(picture, ZGPoint{}, placed, d.quality));
                ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(
                    &owner, ContextOf(cached, d), picture, ZGPoint{}, placed, d.quality));
                if (c.keepsAll) {
                    EXPECT_EQ(Made(), made + static_cast<uint64_t>(round == 0 ? v + 1 : kViews));
                }
                EXPECT_LE(ZGScaledImageCache::sShared.GetBytes(), c.budget);
                ExpectSamePixels(cached, direct);
            }
        }
        if (c.keepsAll) {
            EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&owner), uint32_t{kViews});
        }
        ZGScaledImageCache::sShared.DropCopies(&owner);
    }
}

TEST_F(ScaledImageCacheTest, TheLeastRecentlyDrawnCopiesMakeRoomWithinTheBudget) {
    const ZGImage picture = DetailedPicture(400, 400);
    // Each copy holds 100 × 100 device pixels: room for two.
    const size_t copyBytes = 100 * 100 * 4;
    ZGScaledImageCache::sShared.SetBudget(2 * copyBytes + copyBytes / 2);
    const ZGAffineTransform placed{0.25, 0, 0, 0.25, 10, 10};
    const int owners[3] = {};
    Port port(240, 180, 1.0, kGrey);
    const auto draw = [&](int i) {
        return ZGScaledImageCache::sShared.DrawImage(&owners[i], port.Context(), picture, ZGPoint{},
                                                     placed, kZGImageQualityHigh);
    };
    ASSERT_TRUE(draw(0));
    ASSERT_TRUE(draw(1));
    ASSERT_TRUE(draw(0));
    EXPECT_EQ(ZGScaledImageCache::sShared.GetBytes(), 2 * copyBytes);
    ASSERT_TRUE(draw(2));
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&owners[0]), 1u) << "drawn last but one";
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&owners[1]), 0u) << "least recently drawn";
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&owners[2]), 1u);
    EXPECT_EQ(ZGScaledImageCache::sShared.GetBytes(), 2 * copyBytes);

    // A lower budget drops the least recently drawn; a copy that would not fit alone is never
    // made, and the picture is drawn directly.
    ZGScaledImageCache::sShared.SetBudget(copyBytes);
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&owners[0]), 0u);
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&owners[2]), 1u);
    ZGScaledImageCache::sShared.SetBudget(copyBytes - 1);
    const uint64_t made = Made();
    Port direct(240, 180, 1.0, kGrey);
    Port cached(240, 180, 1.0, kGrey);
    ASSERT_TRUE(direct.Context().DrawImage(picture, ZGPoint{}, placed, kZGImageQualityHigh));
    ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owners[1], cached.Context(), picture,
                                                      ZGPoint{}, placed, kZGImageQualityHigh));
    EXPECT_EQ(Made(), made);
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(), 0u);
    EXPECT_EQ(cached.DifferenceFrom(direct).largest, 0);
    for (const int& owner : owners) ZGScaledImageCache::sShared.DropCopies(&owner);
}

// What the direct draw refuses, the cache refuses alike, without a copy; a picture drawn where
// the port shows none of it costs none either.
TEST_F(ScaledImageCacheTest, NothingToShowMakesNoCopy) {
    const ZGImage picture = DetailedPicture(100, 100);
    const int owner = 0;
    Port port(50, 50, 1.0, kGrey);
    const uint64_t made = Made();
    ZGContext faint = port.Context();
    faint.alpha = 0.001;
    EXPECT_FALSE(ZGScaledImageCache::sShared.DrawImage(&owner, faint, picture, ZGPoint{},
                                                       kZGAffineTransformIdentity, 3));
    EXPECT_FALSE(ZGScaledImageCache::sShared.DrawImage(&owner, port.Context(), ZGImage(), ZGPoint{},
                                                       kZGAffineTransformIdentity, 3));
    ZGContext noPort(nullptr, ZGSize{50, 50});
    EXPECT_FALSE(ZGScaledImageCache::sShared.DrawImage(&owner, noPort, picture, ZGPoint{},
                                                       kZGAffineTransformIdentity, 3));
    EXPECT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, port.Context(), picture, ZGPoint{},
                                                      ZGAffineTransformMakeTranslation(500, 0), 3));
    EXPECT_FALSE(ZGScaledImageCache::sShared.DrawImage(&owner, port.Context(), picture, ZGPoint{},
                                                       ZGAffineTransformMakeScale(0, 1), 3));
    ZGContext singular = port.Context();
    singular.transform = ZGAffineTransformMakeScale(1, 0);
    EXPECT_FALSE(ZGScaledImageCache::sShared.DrawImage(&owner, singular, picture, ZGPoint{},
                                                       kZGAffineTransformIdentity, 3));
    EXPECT_EQ(Made(), made);
    EXPECT_EQ(port.Painted(kGrey), 0u);
}

// A photo just beside the port, as a layer view draws the symbols that touch the strip a scroll
// brings in, its picture let go since its copy was made: nothing is drawn, no copy made, and the
// picture is not read again for it.
TEST_F(ScaledImageCacheTest, APhotoBesideThePortIsNotReadAgain) {
    const TestFolder folder;
    const std::string path = folder / "photo.png";
    ASSERT_TRUE(DetailedPicture(600, 450).SaveToFile(ZKFilePath(path), kZGImageFilePNG, 1, false));
    ZGScaledImage photo;
    ASSERT_TRUE(photo.SetupFromFile(ZKFilePath(path)));
    Port port(240, 180, 1.0, kGrey);
    ASSERT_TRUE(photo.Draw(port.Context(), ZGPoint{}, ZGAffineTransform{0.25, 0, 0, 0.25, 20, 15},
                           kZGImageQualityHigh));
    ZGDecodedPictures::sShared.SetBudget(0);
    ASSERT_FALSE(photo.IsDecoded());
    const uint64_t made = Made();
    const uint64_t reads = ZGDecodedPictures::sShared.GetReadAgainCount();
    // Its left edge 0.5 pixels right of the port's right edge.
    Port beside(240, 180, 1.0, kGrey);
    EXPECT_TRUE(photo.Draw(beside.Context(), ZGPoint{},
                           ZGAffineTransform{0.25, 0, 0, 0.25, 240.5, 15}, kZGImageQualityHigh));
    EXPECT_EQ(beside.Painted(kGrey), 0u);
    EXPECT_EQ(Made(), made);
    EXPECT_FALSE(photo.IsDecoded());
    EXPECT_EQ(ZGDecodedPictures::sShared.GetReadAgainCount(), reads);
}

// A colour factor blends the picture in a mode that its antialiased edges, blended in two steps,
// would not follow: the picture is drawn directly.
TEST_F(ScaledImageCacheTest, AColourFactorDrawsThePictureDirectly) {
    const ZGImage picture = DetailedPicture(600, 450);
    const ZGAffineTransform placed{0.25, 0, 0, 0.25, 20.3, 15.7};
    const int owner = 0;
    for (const double factor : {0.5, 1.6}) {
        SCOPED_TRACE(factor);
        Port direct(240, 180, 1.0, kGrey);
        Port cached(240, 180, 1.0, kGrey);
        ZGContext directContext = direct.Context();
        directContext.colorFactor = factor;
        ZGContext cachedContext = cached.Context();
        cachedContext.colorFactor = factor;
        ASSERT_TRUE(directContext.DrawImage(picture, ZGPoint{}, placed, kZGImageQualityHigh));
        const uint64_t made = Made();
        ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, cachedContext, picture, ZGPoint{},
                                                          placed, kZGImageQualityHigh));
        EXPECT_EQ(Made(), made);
        EXPECT_EQ(cached.DifferenceFrom(direct).largest, 0);
    }
}

// A holder's copies show its picture: reading another picture, clearing it, or the holder's end
// lets them go.
TEST_F(ScaledImageCacheTest, AHolderDropsItsCopiesWhenItsPictureChanges) {
    const TestFolder folder;
    const std::string first = folder / "first.png";
    const std::string second = folder / "second.png";
    ASSERT_TRUE(DetailedPicture(300, 200).SaveToFile(ZKFilePath(first), kZGImageFilePNG, 1, false));
    ZGBitmap plain(300, 200, kZGBitmapOptionZeroFill);
    plain.ClearPixels(ZGColor{200, 30, 40, 255});
    ASSERT_TRUE(ZGImage(plain).SaveToFile(ZKFilePath(second), kZGImageFilePNG, 1, false));
    const ZGAffineTransform placed{0.3, 0, 0, 0.3, 7.5, 3.25};

    auto holder = std::make_unique<ZGScaledImage>();
    for (const std::string& path : {first, second}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(holder->SetupFromFile(ZKFilePath(path)));
        EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(holder.get()), 0u);
        Port direct(120, 80, 1.0, kGrey);
        Port cached(120, 80, 1.0, kGrey);
        ASSERT_TRUE(direct.Context().DrawImage(holder->GetImage(), ZGPoint{}, placed, 3));
        const uint64_t made = Made();
        ASSERT_TRUE(holder->Draw(cached.Context(), ZGPoint{}, placed, 3));
        EXPECT_EQ(Made(), made + 1);
        ExpectSamePixels(cached, direct);
    }
    const ZGScaledImage copied(*holder);
    EXPECT_EQ(copied.GetImage().GetWidth(), 300u);
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&copied), 0u);
    holder->Clear();
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(holder.get()), 0u);
    Port port(120, 80, 1.0, kGrey);
    EXPECT_FALSE(holder->Draw(port.Context(), ZGPoint{}, placed, 3));
    ASSERT_TRUE(holder->SetupFromFile(ZKFilePath(first)));
    ASSERT_TRUE(holder->Draw(port.Context(), ZGPoint{}, placed, 3));
    const size_t bytes = ZGScaledImageCache::sShared.GetBytes();
    EXPECT_GT(bytes, 0u);
    holder.reset();
    EXPECT_EQ(ZGScaledImageCache::sShared.GetBytes(), 0u);
}

// Holders of pictures kept decoded within a budget for two and a half of them: the least recently
// used are let go, a draw that a copy serves reads nothing, a new size reads the file again and
// shows its pixels, and a file gone by then leaves the holder empty and its copies dropped.
TEST_F(ScaledImageCacheTest, DecodedPicturesStayWithinTheirBudgetAndAreReadAgainWhenNeeded) {
    const TestFolder folder;
    constexpr int kCount = 4;
    const size_t pictureBytes = size_t{300} * 200 * 4;
    std::vector<std::unique_ptr<ZGScaledImage>> holders;
    std::vector<ZGImage> originals;
    for (int i = 0; i < kCount; ++i) {
        const std::string path = folder / ("picture" + std::to_string(i) + ".png");
        ASSERT_TRUE(
            DetailedPicture(300 - i, 200).SaveToFile(ZKFilePath(path), kZGImageFilePNG, 1, false));
        originals.emplace_back();
        ASSERT_TRUE(originals.back().SetupFromFile(ZKFilePath(path)));
        holders.push_back(std::make_unique<ZGScaledImage>());
    }
    ZGDecodedPictures::sShared.SetBudget(pictureBytes * 5 / 2);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(holders[i]->SetupFromFile(
            ZKFilePath(folder / ("picture" + std::to_string(i) + ".png"))));
    }
    const auto decoded = [&] {
        std::string which;
        for (int i = 0; i < kCount; ++i) which += holders[i]->IsDecoded() ? '1' : '0';
        return which;
    };
    struct Step {
        int holder;
        double scale;
        bool makesCopy;
        const char* decodedAfter;  // which holders keep their picture, in order
    };
    const Step steps[] = {
        {0, 0.5, true, "1001"},  {1, 0.5, true, "1100"},  {2, 0.5, true, "0110"},
        {3, 0.5, true, "0011"},  {0, 0.5, false, "0011"}, {0, 0.25, true, "1001"},
        {3, 0.25, true, "1001"},
    };
    EXPECT_EQ(decoded(), "0011") << "the last read kept, the first let go";
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "holder " << step.holder << " at " << step.scale);
        const ZGAffineTransform placed{step.scale, 0, 0, step.scale, 10, 5};
        Port direct(240, 180, 1.0, kGrey);
        Port cached(240, 180, 1.0, kGrey);
        ASSERT_TRUE(direct.Context().DrawImage(originals[step.holder], ZGPoint{}, placed, 3));
        const uint64_t made = Made();
        ASSERT_TRUE(holders[step.holder]->Draw(cached.Context(), ZGPoint{}, placed, 3));
        EXPECT_EQ(Made(), made + (step.makesCopy ? 1 : 0));
        EXPECT_EQ(decoded(), step.decodedAfter);
        EXPECT_LE(ZGDecodedPictures::sShared.GetBytes(), pictureBytes * 5 / 2);
        EXPECT_EQ(ZGDecodedPictures::sShared.GetCount(), 2u);
        ExpectSamePixels(cached, direct);
    }

    // The file of a holder let go is removed: its next new size finds no picture.
    ASSERT_FALSE(holders[1]->IsDecoded());
    ASSERT_EQ(std::remove((folder / "picture1.png").c_str()), 0);
    Port port(240, 180, 1.0, kGrey);
    EXPECT_FALSE(
        holders[1]->Draw(port.Context(), ZGPoint{}, ZGAffineTransform{0.3, 0, 0, 0.3, 0, 0}, 3));
    EXPECT_TRUE(holders[1]->IsEmpty());
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(holders[1].get()), 0u);
    holders.clear();
    EXPECT_EQ(ZGDecodedPictures::sShared.GetBytes(), 0u);
    EXPECT_EQ(ZGDecodedPictures::sShared.GetCount(), 0u);
}

// A picture drawn again where it keeps its size in device pixels but lands moved by a fraction of
// a pixel, as a page step of the scroll bar, an end held at the Score's end or a zoom back to a
// scale already shown leaves it: the copy of its first draw serves, drawn at that place, so that
// no copy is made and the picture, let go since, is not decoded again. The picture stands where
// the direct draw puts it (the centre of its pixels within a fiftieth of a pixel: a copy moved to
// the nearest whole pixel stands up to half a pixel off) and shows its pixels at least as closely
// as such a copy would.
TEST_F(ScaledImageCacheTest, APictureMovedByAFractionOfAPixelDrawsFromItsCopyAtItsPlace) {
    const TestFolder folder;
    const std::string path = folder / "photo.png";
    ASSERT_TRUE(DetailedPicture(600, 450).SaveToFile(ZKFilePath(path), kZGImageFilePNG, 1, false));
    ZGImage original;
    ASSERT_TRUE(original.SetupFromFile(ZKFilePath(path)));
    const ZGAffineTransform placed{0.25, 0, 0, 0.25, 20.3, 15.7};
    struct Road {
        const char* name;
        double scale;
        ZGAffineTransform first;  // the view where the copy is made
        ZGAffineTransform then;   // the view drawn again
    };
    // A page step that lands 0.37 pixels on; an end held at the Score's end, 0.81 pixels back
    // and 0.5 down; a zoom to 1.25 and back, its scale off by rounding, its place by 0.4 pixels; a
    // page step of 2 units at display scale 1.5 (3 pixels), then a third of a unit (half a pixel).
    const Road roads[] = {
        {"page step", 1.0, ZGAffineTransformMakeTranslation(5, 4),
         ZGAffineTransformMakeTranslation(5 - 80.37, 4)},
        {"end held", 1.0, ZGAffineTransformMakeTranslation(-3, 2),
         ZGAffineTransformMakeTranslation(-3 + 0.81, 2 - 0.5)},
        {"zoom back to the same scale", 1.0, ZGAffineTransform{1.25, 0, 0, 1.25, 5, 4},
         ZGAffineTransform{1.25 * (1 + 1e-13), 0, 0, 1.25, 5.4, 4}},
        {"display scale 1.5", 1.5, ZGAffineTransformMakeTranslation(5, 4),
         ZGAffineTransformMakeTranslation(5 + 2 + 1 / 3.0, 4)},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ZGScaledImage photo;
        ASSERT_TRUE(photo.SetupFromFile(ZKFilePath(path)));
        const DrawCase first{road.name,           road.scale, kClear, road.first, placed,
                             kZGImageQualityHigh, 1.0,        true,   kNoClip};
        const DrawCase then{road.name,           road.scale, kClear, road.then, placed,
                            kZGImageQualityHigh, 1.0,        true,   kNoClip};
        // Over transparent ports, so that the pixels' alpha tells where the picture stands.
        Port drawnFirst(240, 180, road.scale);
        ASSERT_TRUE(photo.Draw(ContextOf(drawnFirst, first), ZGPoint{}, placed, first.quality));
        // Other photos drawn since took the decoded pictures' room.
        ZGDecodedPictures::sShared.SetBudget(0);
        ASSERT_FALSE(photo.IsDecoded());

        Port cached(240, 180, road.scale);
        const uint64_t made = Made();
        ASSERT_TRUE(photo.Draw(ContextOf(cached, then), ZGPoint{}, placed, then.quality));
        EXPECT_EQ(Made(), made) << "the copy of the first draw serves";
        EXPECT_FALSE(photo.IsDecoded()) << "the picture is not read again";
        EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(&photo), 1u);

        // The view moved from the first by the nearest whole number of device pixels.
        DrawCase rounded = then;
        rounded.view.tx =
            first.view.tx + std::round((then.view.tx - first.view.tx) * road.scale) / road.scale;
        rounded.view.ty =
            first.view.ty + std::round((then.view.ty - first.view.ty) * road.scale) / road.scale;
        Port direct(240, 180, road.scale);
        Port directRounded(240, 180, road.scale);
        ASSERT_TRUE(ContextOf(direct, then).DrawImage(original, ZGPoint{}, placed, then.quality));
        ASSERT_TRUE(
            ContextOf(directRounded, rounded).DrawImage(original, ZGPoint{}, placed, then.quality));
        const ZGPoint shownAt = cached.AlphaCentre();
        const ZGPoint directAt = direct.AlphaCentre();
        EXPECT_NEAR(shownAt.x, directAt.x, 0.02);
        EXPECT_NEAR(shownAt.y, directAt.y, 0.02);
        EXPECT_LE(cached.DifferenceFrom(direct).mean, directRounded.DifferenceFrom(direct).mean);
        ZGDecodedPictures::sShared.SetBudget(ZGDecodedPictures::kDefaultBudget);
    }
}

// How the pictures' files are written for a case.
enum class JpegKind { kRgb, kCmyk, kExifTurned };

// The file of a photo-like picture of that size and kind.
Bytes PhotoJpeg(uint32_t width, uint32_t height, JpegKind kind) {
    const ZGImagePixels pixels = PhotoLikePixels(width, height);
    return kind == JpegKind::kCmyk         ? CmykJpeg(pixels)
           : kind == JpegKind::kExifTurned ? WithExifOrientation(RgbJpeg(pixels))
                                           : RgbJpeg(pixels);
}

// A photo of many pixels copied much smaller than itself, its decoded picture let go since it was
// opened (other photos took the room): the copy is made from the JPEG read reduced, at the
// smallest of libjpeg's scaled decodes that still has at least the copy's pixels along each side,
// never from the whole picture decoded again; at more than half its size the whole picture is
// read, as before. The copy looks as one made from the whole picture: its edges where the
// picture's are, within a twentieth of a pixel (the last blocks of a side that 8 does not divide
// neither cut short nor overhanging), the colours (CMYK converted alike) and the orientation (an
// EXIF tag applied by neither) the same but for the filtering of the finest detail.
TEST_F(ScaledImageCacheTest, AJpegCopiedSmallIsReadReducedAndLooksAsACopyOfTheWholePicture) {
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
        JpegKind kind;
        ZGAffineTransform placed;
        uint32_t readWidth;  // the size of the picture read for the copy
        uint32_t readHeight;
    };
    const ZGAffineTransform tenth{0.1, 0, 0, 0.1, 2.3, 1.6};
    const Case cases[] = {
        {"a tenth: an eighth read", 1600, 1200, JpegKind::kRgb, tenth, 200, 150},
        {"a fifth: a quarter read", 1600, 1200, JpegKind::kRgb,
         ZGAffineTransform{0.2, 0, 0, 0.2, 2.3, 1.6}, 400, 300},
        {"0.4: a half read", 1600, 1200, JpegKind::kRgb,
         ZGAffineTransform{0.4, 0, 0, 0.4, 2.3, 1.6}, 800, 600},
        {"a thirtieth: an eighth shrunk to a quarter", 1600, 1200, JpegKind::kRgb,
         ZGAffineTransform{1 / 30.0, 0, 0, 1 / 30.0, 2.3, 1.6}, 200, 150},
        {"odd sides, rounded up", 1203, 901, JpegKind::kRgb, tenth, 151, 113},
        {"odd sides at a fifth", 1203, 901, JpegKind::kRgb,
         ZGAffineTransform{0.2, 0, 0, 0.2, 2.7, 1.2}, 301, 226},
        {"turned", 1600, 1200, JpegKind::kRgb,
         ZGAffineTransformConcat(
             ZGAffineTransformMakeScale(0.09, 0.09),
             ZGAffineTransformConcat(ZGAffineTransformMakeRotation(0.5),
                                     ZGAffineTransformMakeTranslation(70.2, 2.4))),
         200, 150},
        {"CMYK", 1600, 1200, JpegKind::kCmyk, tenth, 200, 150},
        {"EXIF orientation tag", 1600, 1200, JpegKind::kExifTurned, tenth, 200, 150},
        {"fewer pixels than a block", 13, 5, JpegKind::kRgb,
         ZGAffineTransform{0.3, 0, 0, 0.3, 2.3, 1.6}, 4, 2},
        {"0.6: the whole picture read", 800, 600, JpegKind::kRgb,
         ZGAffineTransform{0.6, 0, 0, 0.6, 2.3, 1.6}, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        const std::string path = folder / "photo.jpg";
        WriteBytes(path, PhotoJpeg(c.width, c.height, c.kind));
        ZGImage whole;
        ASSERT_TRUE(whole.SetupFromFile(ZKFilePath(path)));
        ZGScaledImage photo;
        ASSERT_TRUE(photo.SetupFromFile(ZKFilePath(path)));
        ZGDecodedPictures::sShared.SetBudget(0);
        ASSERT_FALSE(photo.IsDecoded());
        ZGDecodedPictures::sShared.SetBudget(ZGDecodedPictures::kDefaultBudget);

        // Over transparent ports with room around the picture, so that alpha shows its edges.
        ZGPoint far{};
        for (const ZGPoint corner :
             {ZGPoint{static_cast<double>(c.width), 0.0},
              ZGPoint{0.0, static_cast<double>(c.height)},
              ZGPoint{static_cast<double>(c.width), static_cast<double>(c.height)}}) {
            const ZGPoint placed = ZGAffineTransformApply(c.placed, corner);
            far = ZGPoint{std::max(far.x, placed.x), std::max(far.y, placed.y)};
        }
        const auto portWidth = static_cast<uint32_t>(std::ceil(far.x)) + 3;
        const auto portHeight = static_cast<uint32_t>(std::ceil(far.y)) + 3;
        Port reduced(portWidth, portHeight, 1.0);
        const uint64_t made = Made();
        ASSERT_TRUE(photo.Draw(reduced.Context(), ZGPoint{}, c.placed, kZGImageQualityHigh));
        EXPECT_EQ(Made(), made + 1);
        const bool readWhole = c.readWidth == c.width;
        EXPECT_EQ(photo.IsDecoded(), readWhole)
            << "the whole picture must be decoded only for a copy above half its size";
        EXPECT_EQ(ZGDecodedPictures::sShared.GetBytes(), size_t{c.readWidth} * c.readHeight * 4)
            << "the picture held, counted in the budget, is the one read for the copy";

        // The copy as it was made before: from the whole picture decoded.
        Port fromWhole(portWidth, portHeight, 1.0);
        const int owner = 0;
        ASSERT_TRUE(ZGScaledImageCache::sShared.DrawImage(
            &owner, fromWhole.Context(), whole, ZGPoint{}, c.placed, kZGImageQualityHigh));
        ZGScaledImageCache::sShared.DropCopies(&owner);
        const Port::Difference difference = reduced.DifferenceFrom(fromWhole);
        // A twentieth of a pixel: a strip of 3 of the picture's pixels, cut short or overhanging
        // at a tenth, takes or adds 0.3 of a device pixel's alpha along the edge.
        EXPECT_LE(difference.largestAlpha, 12) << "the picture's edges moved";
        // Shrunk below a sixteenth, the whole picture's draw samples only part of its pixels
        // (Cairo's kernel stops at 16 of them), so that its copy keeps some of the ground's grain
        // that the reduced picture's averages smooth out.
        const bool wholeAliases = std::hypot(c.placed.a, c.placed.b) * 16 < 1.0;
        EXPECT_LE(difference.mean, wholeAliases ? 1.25 : 1.0);
        EXPECT_LE(difference.largest, wholeAliases ? 64 : 40);
    }
}

// Photos shown small hold their reduced pictures, counted at their own size in the budget, so
// that four fit where two whole ones would; another small size that the reduced picture holds
// reads nothing; a copy larger than half the picture reads it whole, and the whole one then
// serves the small sizes; a file changed on disk to a picture of another size, read again
// reduced, leaves the holder empty as a whole read does.
TEST_F(ScaledImageCacheTest, AReducedPictureIsCountedAtItsSizeAndALargerCopyReadsTheWholeOne) {
    const TestFolder folder;
    constexpr int kCount = 4;
    const size_t wholeBytes = size_t{800} * 600 * 4;
    const size_t eighthBytes = size_t{100} * 75 * 4;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<ZGScaledImage>> photos;
    for (int i = 0; i < kCount; ++i) {
        paths.push_back(folder / ("photo" + std::to_string(i) + ".jpg"));
        WriteBytes(paths.back(), PhotoJpeg(800, 600, JpegKind::kRgb));
        photos.push_back(std::make_unique<ZGScaledImage>());
        ASSERT_TRUE(photos.back()->SetupFromFile(ZKFilePath(paths.back())));
    }
    ZGDecodedPictures::sShared.SetBudget(0);
    ZGDecodedPictures::sShared.SetBudget(wholeBytes * 5 / 2);
    ZGImage whole;
    ASSERT_TRUE(whole.SetupFromFile(ZKFilePath(paths[0])));
    // The photo drawn as the holder draws it and as a copy made from the whole picture.
    const auto draw = [&](ZGScaledImage& photo, double scale, Port* drawn, Port* fromWhole) {
        const ZGAffineTransform placed{scale, 0, 0, scale, 1.3, 0.6};
        EXPECT_TRUE(photo.Draw(drawn->Context(), ZGPoint{}, placed, kZGImageQualityHigh));
        const int owner = 0;
        EXPECT_TRUE(ZGScaledImageCache::sShared.DrawImage(&owner, fromWhole->Context(), whole,
                                                          ZGPoint{}, placed, kZGImageQualityHigh));
        ZGScaledImageCache::sShared.DropCopies(&owner);
    };

    for (const double scale : {0.1, 0.11}) {
        SCOPED_TRACE(scale);
        const uint64_t reads = ZGDecodedPictures::sShared.GetReadAgainCount();
        for (const auto& photo : photos) {
            Port drawn(100, 80, 1.0, kGrey);
            Port fromWhole(100, 80, 1.0, kGrey);
            draw(*photo, scale, &drawn, &fromWhole);
        }
        EXPECT_EQ(ZGDecodedPictures::sShared.GetReadAgainCount(),
                  reads + (scale == 0.1 ? kCount : 0))
            << "an eighth of the picture holds a copy at 0.11 as well";
        EXPECT_EQ(ZGDecodedPictures::sShared.GetCount(), size_t{kCount});
        EXPECT_EQ(ZGDecodedPictures::sShared.GetBytes(), kCount * eighthBytes);
    }

    // Larger than half: the whole picture, then a small size drawn from it exactly as before.
    ZGScaledImage& first = *photos[0];
    for (const double scale : {0.6, 0.15}) {
        SCOPED_TRACE(scale);
        Port drawn(500, 400, 1.0, kGrey);
        Port fromWhole(500, 400, 1.0, kGrey);
        const uint64_t reads = ZGDecodedPictures::sShared.GetReadAgainCount();
        draw(first, scale, &drawn, &fromWhole);
        EXPECT_TRUE(first.IsDecoded());
        EXPECT_EQ(ZGDecodedPictures::sShared.GetReadAgainCount(), reads + (scale == 0.6 ? 1 : 0));
        EXPECT_EQ(ZGDecodedPictures::sShared.GetBytes(), wholeBytes + (kCount - 1) * eighthBytes);
        EXPECT_EQ(drawn.DifferenceFrom(fromWhole).largest, 0);
    }

    // Another photo's file is now a picture of another size: its next new size finds no picture
    // of the size placed, and its reduced picture goes from the budget.
    WriteBytes(paths[1], PhotoJpeg(600, 800, JpegKind::kRgb));
    Port port(100, 80, 1.0, kGrey);
    EXPECT_FALSE(photos[1]->Draw(port.Context(), ZGPoint{}, ZGAffineTransform{0.3, 0, 0, 0.3, 0, 0},
                                 kZGImageQualityHigh));
    EXPECT_TRUE(photos[1]->IsEmpty());
    EXPECT_EQ(ZGScaledImageCache::sShared.GetCopyCount(photos[1].get()), 0u);
    EXPECT_EQ(ZGDecodedPictures::sShared.GetBytes(), wholeBytes + (kCount - 2) * eighthBytes);
    photos.clear();
    EXPECT_EQ(ZGDecodedPictures::sShared.GetBytes(), 0u);
}

}  // namespace
