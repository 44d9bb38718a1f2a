/*
 * Builds pictures through ZKScoxpHelpers and checks the pixels, sizes, saved files, recorded
 * resolutions, error codes and page names that come back. The drawing test compares a page pixel
 * by pixel with a picture made here by asking the job's master layer to draw itself, so a
 * difference points at the placing or composing of the page. Other tests set a picture against
 * fixed sizes or against a second picture built with other options. Jobs come from the fixture,
 * except one made by hand without a master layer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/documents/WKTreeHandler.h"
#include "export/ZKScoxpHelpers.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGNativeImage.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "tests/export/ExportScore.h"
#include "tree/nodes/ZKNode.h"

namespace {

// Must equal sizeof(uint32_t), since Word copies a whole pixel into one 32-bit number.
constexpr uint32_t kPixelBytes = 4;

// Hands back a reference, so the caller keeps the ZGImage in a named variable for as long as it
// reads the pixels.
const ZGImagePixels& PixelsOf(const ZGImage& image) {
    return ZGNativeImageGetPixels(*image.GetNativeImage());
}

// Steps by rowBytes, not by width times four, because a row may carry padding. Nothing checks the
// range: x and y must lie inside the picture.
const uint8_t* At(const ZGImagePixels& image, uint32_t x, uint32_t y) {
    return image.pixels.data() + static_cast<size_t>(y) * image.rowBytes + x * kPixelBytes;
}

// The pixel's bytes as one number, for comparisons and sets.
uint32_t Word(const ZGImagePixels& image, uint32_t x, uint32_t y) {
    uint32_t word = 0;
    // Copying the bytes avoids reading a uint32_t through a byte pointer that may be unaligned.
    // The number depends on the machine's byte order, so it serves for equality only.
    std::memcpy(&word, At(image, x, y), sizeof(word));
    return word;
}

// The master layer's own drawing of the map rectangle into a bitmap of the size, as a view draws.
ZGImage OwnDrawing(const ZKScoxpParam& job, const ZGRect& map, uint32_t width, uint32_t height) {
    ZGBitmap bitmap(width, height, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.transform = ZGContextGetFitTransform(map, {0.0, 0.0, static_cast<double>(width),
                                                   static_cast<double>(height)}, false);
    ZKDrawEvent event;
    event.rect = map;
    event.flags = 2;
    event.client = job.ViewClient();
    const auto* master = static_cast<const ZKObjectMasterLayer*>(job.MasterLayerNode()->Object());
    // Back layers go first, so that the fore layers lie over them.
    master->DrawBackLayers(ctx, event);
    master->DrawForeLayers(ctx, event);
    return ZGImage(bitmap);
}

using ZKScoxpHelpersTest = ExportScore;

// With high resolution off, 418 by 318 is the 400 by 300 view plus 18 for a rulebar on each axis.
// The probes below sit in the middle of those bands: 409 is 400 + 9, and 309 is 300 + 9.
TEST_F(ZKScoxpHelpersTest, DrawsTheScoreAreaAsTheMasterLayerDrawsIt) {
    ZKScoxpParam job = Job({400.0, 300.0}, 40.0, 200.0);
    job.SetOptionProportional(false);
    job.SetOptionHighResolution(false);
    job.SetOptionShowRulebarV(true);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    // OwnDrawing dereferences this node, so the test has to end here if it is missing.
    ASSERT_NE(job.MasterLayerNode(), nullptr);
    const ZGImagePixels page = ZKScoxpHelpers::BuildOnePixels(job, 1);
    ASSERT_EQ(page.width, 418u);
    ASSERT_EQ(page.height, 318u);

    const ZGImage own = OwnDrawing(job, job.ScoreMapBounds(1), 400, 300);
    const ZGImagePixels& expected = PixelsOf(own);
    // Words are compared as raw bytes, which means something only if both pictures order their
    // channels alike.
    ASSERT_EQ(expected.littleEndian, page.littleEndian);
    // The score area is the top 300 rows of the 400 left columns; the picture's frame covers
    // its first row and column.
    std::set<uint32_t> colours;
    // Counted rather than expected one by one: a shifted drawing gives one failure instead of up
    // to 299 * 399 = 119301.
    uint32_t differing = 0;
    for (uint32_t y = 1; y < 300; ++y) {
        for (uint32_t x = 1; x < 400; ++x) {
            colours.insert(Word(expected, x, y));
            if (Word(expected, x, y) != Word(page, x, y)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
    // Not an empty drawing: the background and the shapes.
    EXPECT_GE(colours.size(), 2u);

    // The corner square is white inside; the rulebars are drawn, not transparent.
    EXPECT_EQ(Word(page, 409, 309), 0xFFFFFFFFu);
    // The alpha byte is the last of the four in a little-endian pixel and the first otherwise.
    EXPECT_NE(At(page, 200, 309)[page.littleEndian ? 3 : 0], 0);
    EXPECT_NE(At(page, 409, 150)[page.littleEndian ? 3 : 0], 0);
}

TEST_F(ZKScoxpHelpersTest, SizesPicturesByAspectAndResolution) {
    struct Row {
        const char* what;
        uint32_t aspect;
        bool high;
        uint32_t width;
        uint32_t height;
    };
    // The strip stays 400 wide although the vertical rulebar is switched on, but keeps the 18 rows
    // of the horizontal one. High resolution doubles both sides, rulebars included: 2 * 418 = 836
    // and 2 * 318 = 636.
    const Row rows[] = {
        {"separated", 1, false, 418, 318},
        {"strip", 2, false, 400, 318},
        {"high resolution", 1, true, 836, 636},
    };
    for (const Row& row : rows) {
        ZKScoxpParam job = Job({400.0, 300.0}, 40.0, 200.0);
        job.SetOptionProportional(false);
        job.SetOptionShowRulebarV(true);
        job.SetPageAspect(row.aspect);
        job.SetOptionHighResolution(row.high);
        const ZGImage image = ZKScoxpHelpers::BuildOneImage(job, 1);
        EXPECT_EQ(image.GetWidth(), row.width) << row.what;
        EXPECT_EQ(image.GetHeight(), row.height) << row.what;
    }
}

TEST_F(ZKScoxpHelpersTest, FramesAStripOnlyAboveAndBelow) {
    ZKScoxpParam job = Job({400.0, 300.0}, 40.0, 200.0);
    job.SetOptionProportional(false);
    job.SetOptionHighResolution(false);
    job.SetPageAspect(ZKScoxpParam::kPageAspectContinuous);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    const ZGImagePixels strip = ZKScoxpHelpers::BuildOnePixels(job, 1);
    job.SetPageAspect(ZKScoxpParam::kPageAspectSeparated);
    // Without the vertical rulebar the separated page is as wide as the strip, so the same
    // coordinates can be compared in both.
    job.SetOptionShowRulebarV(false);
    const ZGImagePixels page = ZKScoxpHelpers::BuildOnePixels(job, 1);
    ASSERT_EQ(strip.width, page.width);
    // The rulebar's left end: framed on a separated page, open on a strip.
    EXPECT_NE(Word(strip, 0, 309), Word(page, 0, 309));
    EXPECT_EQ(Word(strip, 0, 317), Word(page, 0, 317));
}

TEST_F(ZKScoxpHelpersTest, SavesEveryFormatWithItsResolution) {
    const struct {
        const ZKScoxpImageType* type;
        bool high;
        double dpi;
    } rows[] = {
        {&kZKScoxpImageTypeJPEG, true, 144}, {&kZKScoxpImageTypePNG, true, 144},
        {&kZKScoxpImageTypeTIFF, true, 144}, {&kZKScoxpImageTypeJPEG, false, 72},
        {&kZKScoxpImageTypeTIFF, false, 72},
    };
    for (const auto& row : rows) {
        ZKScoxpParam job = Job({100.0, 50.0}, 40.0, 200.0);
        job.SetKind(ZKScoxpParam::kKindImages);
        job.SetImageType(*row.type);
        job.SetOptionHighResolution(row.high);
        const std::string name = std::string("one.") + row.type->FileExtension().c_str();
        ASSERT_EQ(ZKScoxpHelpers::SaveOneImage(ZKFilePath(File(name)), job, 1), 0) << name;
        const ZGImagePixels read = ReadPixels(File(name));
        EXPECT_EQ(read.width, row.high ? 200u : 100u) << name;
        // The tolerance is needed because PNG stores whole pixels per metre: 144 dpi becomes 5669,
        // which reads back as about 143.99.
        EXPECT_NEAR(RecordedDpi(File(name)), row.dpi, 0.5) << name << " " << row.high;
    }
    // A movie's pictures take the movie's format.
    ZKScoxpParam movie = Job({100.0, 50.0}, 40.0, 200.0);
    movie.SetKind(ZKScoxpParam::kKindMovie);
    movie.SetMovieImgType(kZKScoxpImageTypePNG);
    // The name ends in jpg on purpose: the format has to come from the job's movie picture type,
    // not from the path.
    ASSERT_EQ(ZKScoxpHelpers::SaveOneImage(ZKFilePath(File("movie.jpg")), movie, 1), 0);
    EXPECT_NEAR(RecordedDpi(File("movie.jpg")), 144, 0.5);  // PNG's pHYs: it is a PNG file
}

TEST_F(ZKScoxpHelpersTest, ReportsPicturesThatCannotBeWrittenOrDrawn) {
    ZKScoxpParam job = Job({100.0, 50.0}, 40.0, 200.0);
    EXPECT_EQ(ZKScoxpHelpers::SaveOneImage(ZKFilePath(File("missing/one.jpg")), job, 1),
              kZKScoxpErrImageSave);
    EXPECT_EQ(ZKScoxpHelpers::SavePixels(ZKFilePath(File("empty.jpg")), job, ZGImagePixels()),
              kZKScoxpErrImageBuild);

    // Without a master layer: a transparent picture, no score, rulebars or frame.
    ZKScoxpParam none(nullptr, kExportView, "/tmp/x.zono", {100.0, 50.0}, {0, 0, 40, 40},
                      {0, 0, 200, 40}, kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    // The picture must have bytes before the loop below means anything, since a loop over none
    // would leave clear true.
    const ZGImagePixels blank = ZKScoxpHelpers::BuildOnePixels(none, 1);
    ASSERT_FALSE(blank.IsEmpty());
    bool clear = true;
    for (const uint8_t byte : blank.pixels) clear = clear && byte == 0;
    EXPECT_TRUE(clear);
}

TEST_F(ZKScoxpHelpersTest, NamesPagesWithFourDigits) {
    EXPECT_STREQ(ZKScoxpHelpers::GetOneImageFileName("/a/b/", "png", 12).c_str(),
                 "/a/b/img0012.png");
    EXPECT_STREQ(ZKScoxpHelpers::GetOneImageFileName("/a/", "jpg", 9999).c_str(),
                 "/a/img9999.jpg");
    // Both pictures must be on disk under their generated names before the removal is tried, hence
    // the assertion inside the loop.
    for (unsigned int page = 1; page <= 2; ++page) {
        ZKScoxpParam job = Job({64.0, 64.0}, 40.0, 200.0);
        ASSERT_EQ(ZKScoxpHelpers::SaveOneImage(
                      ZKScoxpHelpers::GetOneImageFileName(folder, "jpg", page), job, page),
                  0);
    }
    EXPECT_EQ(ZKScoxpHelpers::RemoveTempFiles(folder, "jpg", ZKFilePath(), 2), 1);
}

}  // namespace
