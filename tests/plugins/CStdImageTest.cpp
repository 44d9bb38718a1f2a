// The image class: paths relative to the document's folder in records and dictionaries, its
// pictures and placeholders in pixels, files that are no pictures, and the choice of a picture
// through the application's open panel.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/images/ZGScaledImageCache.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/context/ZKContextObject.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "plugins/shapes/StdShapeSupport.h"
#include "plugins/shapes/image/CStdImage.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/kernel/AllocationWatch.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tests/plugins/ShapePluginsSupport.h"

namespace {

// Checks the image class by building objects from a path and a placement, drawing them into a
// pixel probe and measuring what was painted, and by comparing their records and dictionaries with
// expected contents. A small context object stands for the document and supplies the folder that
// relative paths are resolved against. The helpers chain: a picture file is written, an image is
// made from it, and the drawing is reduced to a count, a box, a colour and a slope. The inspector
// tests instead send signals to a mirrored panel whose file chooser gives prepared answers.
// Objects made by the helpers belong to the test, which hands them to a guard.
constexpr ZGColor kPictureColour{10, 200, 30, 255};

// A document's context as the engine gives it: it answers the document's working folder.
class FolderContext : public ZKContextObject {
public:
    explicit FolderContext(const std::string& folder) : ZKContextObject(nullptr), fFolder(folder) {}
    bool IsDocumentContext() const override { return true; }
    // Answers a single property name and returns -1 for the rest without touching value. The
    // method is const, so the folder stays fixed for the life of the context.
    int GetDocumentProperty(const ZKString& name, ZKValue* value) const override {
        if (name != ZKString("DocumentWorkingPath")) return -1;
        fFolder.WriteToValue(value);
        return 0;
    }

private:
    ZKFilePath fFolder;
};

// The context is attached before the caller sets properties, because a path set later is resolved
// against the context's folder. Returns null when the object cannot be made.
CStdImage* NewImage(const ZKContextObject* context = nullptr) {
    CStdImage* image = ZKNew<CStdImage>("-default");
    if (image != nullptr && context != nullptr) image->AttachContextObject(context);
    return image;
}

// A picture file of width × height pixels in one colour.
void WritePicture(const std::string& path, uint32_t width, uint32_t height) {
    ZGBitmap bitmap(width, height, kZGBitmapOptionZeroFill);
    bitmap.ClearPixels(kPictureColour);
    ZGImage image(bitmap);
    // A fatal assertion in a helper leaves only the helper. The calling test goes on and fails
    // later, when the picture turns out to be missing.
    ASSERT_TRUE(image.SaveToFile(ZKFilePath(path), kZGImageFilePNG, 1.0, false));
}

// Makes an image through its property dictionary, the same way in which a caller of the class
// would set it. A failed property call is reported with EXPECT, so the object is still returned
// and the caller's guard can release it.
CStdImage* ImageOf(const std::string& path, ZGPlacement placement,
                   const ZKContextObject* context = nullptr) {
    CStdImage* image = NewImage(context);
    if (image == nullptr) return nullptr;
    ZKDictionary properties;
    properties.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath(path)));
    properties.SetValue("Placement", ZKValueSetasZGPlacement(placement));
    EXPECT_EQ(image->kalcSetObjectProperties(properties), 0);
    return image;
}

// Summary of the painted pixels. The box holds pixel indices with both ends included, so 20
// painted columns from 190 give x0 = 190, x1 = 209 and a Width() of 19. It starts inside out, so
// the first painted pixel sets all four sides; with nothing painted it stays inside out and count
// is 0.
struct Painted {
    int count = 0;
    ZGRect box{1e9, 1e9, -1e9, -1e9};
    bool oneColour = true;
    ZGColor colour;
    // The correlation of x and y over the painted pixels: near 1 along the rising diagonal.
    double correlation = 0;
};

// One pass over the probe gathers count, box and the sums for the correlation; a pixel counts as
// painted when its alpha is not zero, however faint. The first painted pixel sets the reference
// colour before it is compared with itself, so oneColour turns false only on a later, different
// pixel.
Painted PaintedPixels(const DrawingProbe& probe) {
    Painted p;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < static_cast<int>(probe.bitmap.GetHeight()); ++y) {
        for (int x = 0; x < static_cast<int>(probe.bitmap.GetWidth()); ++x) {
            const ZGColor c = probe.At(x, y);
            if (c.alpha == 0) continue;
            if (p.count == 0) p.colour = c;
            p.oneColour = p.oneColour && c == p.colour;
            ++p.count;
            p.box = ZGRect{std::min<double>(p.box.x0, x), std::min<double>(p.box.y0, y),
                           std::max<double>(p.box.x1, x), std::max<double>(p.box.y1, y)};
            sx += x;
            sy += y;
            sxx += double(x) * x;
            syy += double(y) * y;
            sxy += double(x) * y;
        }
    }
    // Covariance divided by the product of the standard deviations. For pixels (0,0), (1,1) and
    // (2,2) the means are 1, the covariance is 5/3 - 1 = 2/3 and both variances are 2/3, which
    // gives 1. The result has a meaning only when the ink spans more than one row and more than
    // one column, as otherwise a variance is zero.
    if (p.count > 1) {
        const double n = p.count;
        const double cov = sxy / n - (sx / n) * (sy / n);
        const double vx = sxx / n - (sx / n) * (sx / n);
        const double vy = syy / n - (sy / n) * (sy / n);
        p.correlation = cov / std::sqrt(vx * vy);
    }
    return p;
}

// Each call draws into a new 400 by 400 probe, so results do not add up across calls. The brush
// and pen are null, which leaves the image's own content as the source of the ink.
Painted Drawn(const CStdImage* image, const ZGRect& where, double angle = 0) {
    DrawingProbe probe(400, 400);
    EXPECT_EQ(DrawContent(image, &probe, where, angle, kZGNullBrush, kZGNullPen), 0);
    return PaintedPixels(probe);
}

TEST(ImageClass, NewImageShowsTheGreyBlueWordTurnedAndCentred) {
    CStdImage* image = NewImage();
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetPath().IsEmpty());
    EXPECT_TRUE(image->GetImage().IsEmpty());
    EXPECT_EQ(image->GetPlacement(), 0x11u);
    const Painted p = Drawn(image, ZGRect{0, 0, 400, 400});
    // A floor on the amount of ink, so that the checks on colour and box below cannot run on an
    // empty drawing.
    ASSERT_GT(p.count, 50);
    EXPECT_TRUE(p.oneColour);
    EXPECT_EQ(p.colour, (ZGColor{102, 136, 170, 255}));
    // Its ink is centred in the rectangle and runs up the diagonal.
    EXPECT_NEAR((p.box.x0 + p.box.x1) / 2, 200, 2);
    EXPECT_NEAR((p.box.y0 + p.box.y1) / 2, 200, 2);
    // A word of width w and height h turned by 45 degrees fills a box of (w + h) / √2 in both
    // directions, so the two sides should nearly agree. The slack of 12 pixels allows for the
    // shapes of the letters.
    EXPECT_NEAR(p.box.Width(), p.box.Height(), 12);
    EXPECT_GT(p.correlation, 0.8);
}

TEST(ImageClass, UnreadablePathShowsTheRedWord) {
    TestFolder folder;
    CStdImage* image = ImageOf(folder / "missing.png", 0x11);
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    // The path is kept although nothing could be read from it. That is what separates this state
    // from a new image, whose path is empty and whose word has the other colour.
    EXPECT_FALSE(image->GetPath().IsEmpty());
    EXPECT_TRUE(image->GetImage().IsEmpty());
    const Painted p = Drawn(image, ZGRect{0, 0, 400, 400});
    ASSERT_GT(p.count, 50);
    EXPECT_TRUE(p.oneColour);
    EXPECT_EQ(p.colour, (ZGColor{255, 0, 0, 255}));
    EXPECT_NEAR((p.box.x0 + p.box.x1) / 2, 200, 2);
    EXPECT_NEAR((p.box.y0 + p.box.y1) / 2, 200, 2);
    // Drawn whatever the context's alpha.
    DrawingProbe faint(400, 400);
    // With this alpha an opaque colour would end at 0.001 × 255 = 0.255, which rounds to zero in
    // eight bits, so any ink found shows that the word ignores the context's alpha.
    faint.ctx.alpha = 0.001;
    EXPECT_EQ(DrawContent(image, &faint, ZGRect{0, 0, 400, 400}, 0, kZGNullBrush, kZGNullPen), 0);
    EXPECT_FALSE(faint.IsBlank());
}

TEST(ImagePixels, SmallPictureIsCentredUnscaledOrStretchedToFill) {
    TestFolder folder;
    WritePicture(folder / "small.png", 20, 10);
    struct Case {
        const char* what;
        ZGPlacement placement;
        ZGRect box;
    };
    // Boxes are pixel indices with both ends included and y rising from the bottom. Centred, the
    // 20 by 10 picture starts at (400 - 20) / 2 = 190 and (400 - 10) / 2 = 195 and ends 19 and 9
    // pixels further on, at 209 and 204.
    const Case cases[] = {
        {"centred", 0x11, ZGRect{190, 195, 209, 204}},
        {"stretched", 0x44, ZGRect{0, 0, 399, 399}},
        {"left bottom", 0x00, ZGRect{0, 0, 19, 9}},
        {"right top", 0x22, ZGRect{380, 390, 399, 399}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStdImage* image = ImageOf(folder / "small.png", c.placement);
        ObjectGuard guard(image);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetImage().GetWidth(), 20u);
        const Painted p = Drawn(image, ZGRect{0, 0, 400, 400});
        EXPECT_EQ(p.box, c.box);
        // A count equal to the area of the box proves a solid rectangle without holes: 20 × 10 =
        // 200 pixels when centred, 400 × 400 = 160000 when stretched.
        EXPECT_EQ(p.count, static_cast<int>((c.box.Width() + 1) * (c.box.Height() + 1)));
        EXPECT_TRUE(p.oneColour);
        EXPECT_EQ(p.colour, kPictureColour);
    }
}

TEST(ImagePixels, PictureTurnsWithTheSymbol) {
    TestFolder folder;
    WritePicture(folder / "bar.png", 200, 20);
    CStdImage* image = ImageOf(folder / "bar.png", 0x11);
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    // acos(-1) is π, so this is a quarter turn, and the bar of 200 by 20 must come out about 20
    // wide and 200 high. The tolerance covers the box being one less than the pixel count and any
    // softened edges.
    const Painted p = Drawn(image, ZGRect{0, 0, 400, 400}, std::acos(-1.0) / 2);
    EXPECT_NEAR(p.box.Width(), 20, 2);
    EXPECT_NEAR(p.box.Height(), 200, 2);
}

// A photo-like picture file: colour ramps with a sharp-edged pattern in one quarter.
void WritePhoto(const std::string& path, uint32_t width, uint32_t height, uint8_t tint) {
    ZGBitmap bitmap(width, height, kZGBitmapOptionZeroFill);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Squares of 5 by 5 pixels alternate like a chessboard: at (12, 3) the sum 2 + 0 is
            // even and gives the pattern, at (7, 3) the sum 1 + 0 is odd and gives the ramp. The
            // ramp stays in a byte, as the last column of 1200 gives 1199 × 255 / 1200 = 254. The
            // tint is the blue of every pixel, so two photos of one size still differ.
            const bool pattern = x < width / 2 && y < height / 2 && (x / 5 + y / 5) % 2 == 0;
            bitmap.SetPixelColor(x, y,
                                 pattern
                                     ? ZGColor{240, 240, tint, 255}
                                     : ZGColor{static_cast<uint8_t>(x * 255 / width),
                                               static_cast<uint8_t>(y * 255 / height), tint, 255});
        }
    }
    ASSERT_TRUE(ZGImage(bitmap).SaveToFile(ZKFilePath(path), kZGImageFilePNG, 1.0, false));
}

// The symbol draws its photo through a copy scaled to the device pixels of its last draws: the
// pixels of the direct draw within rounding (see ZGScaledImageCache), one copy per size drawn,
// made again for a new picture or a new size on the screen.
TEST(ImagePixels, APhotoDrawsThroughItsScaledCopyAsItDrawsDirectly) {
    TestFolder folder;
    WritePhoto(folder / "photo.png", 1200, 800, 60);
    WritePhoto(folder / "other.png", 1200, 800, 200);
    CStdImage* image = ImageOf(folder / "photo.png", 0x11);
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetImage().GetWidth(), 1200u);
    struct Step {
        const char* what;
        const char* picture;  // a new path to read first, or null
        ZGAffineTransform view;
        ZGRect rect;
        double angle;
        bool makesCopy;
    };
    // The fractions of the offsets matter. This view and the scrolled one, at 12.5 and 40.25, both
    // end in .5 and .25, so they differ by whole pixels (-18 and 20) and the scaled copy can be
    // used again unchanged.
    const ZGAffineTransform view{1.0, 0, 0, 1.0, 30.5, 20.25};
    const ZGAffineTransform zoomed{1.5, 0, 0, 1.5, -40.25, -30.5};
    // The steps build on each other: one image object goes through them all, and makesCopy says
    // whether a step needs a copy that the steps before it did not leave behind. Reordering or
    // removing a step can change the expected value of those after it.
    const Step steps[] = {
        {"first draw", nullptr, view, ZGRect{0, 0, 300, 200}, 0, true},
        {"redrawn", nullptr, view, ZGRect{0, 0, 300, 200}, 0, false},
        {"scrolled by whole pixels", nullptr, ZGAffineTransformMakeTranslation(12.5, 40.25),
         ZGRect{0, 0, 300, 200}, 0, false},
        {"another picture", "other.png", view, ZGRect{0, 0, 300, 200}, 0, true},
        {"redrawn again", nullptr, view, ZGRect{0, 0, 300, 200}, 0, false},
        {"zoomed", nullptr, zoomed, ZGRect{0, 0, 300, 200}, 0, true},
        {"made larger", nullptr, view, ZGRect{0, 0, 330, 220}, 0, true},
        {"turned", nullptr, view, ZGRect{0, 0, 330, 220}, 0.4, true},
        {"turned, redrawn", nullptr, view, ZGRect{0, 0, 330, 220}, 0.4, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.picture != nullptr) {
            ZKDictionary properties;
            properties.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath(folder / step.picture)));
            ASSERT_EQ(image->kalcSetObjectProperties(properties), 0);
        }
        DrawingProbe direct(420, 320);
        DrawingProbe drawn(420, 320);
        for (DrawingProbe* probe : {&direct, &drawn}) {
            probe->ctx.flags = kZGContextFlagAntialias;
            probe->ctx.transform = step.view;
            probe->ctx.ClearPixels(ZGColor{90, 100, 110, 255});
        }
        // The reference is drawn without the object and before the counter is read, so only copies
        // made by DrawContent below enter the comparison.
        DrawStdImage(direct.ctx, step.rect, StdShapeRotationAbout(step.rect, step.angle),
                     image->GetImage(), true, image->GetPlacement());
        // The cache is shared by the whole process and its count also holds copies made by earlier
        // steps and tests, so only the difference across one draw is checked.
        const uint64_t made = ZGScaledImageCache::sShared.GetMadeCount();
        ASSERT_EQ(DrawContent(image, &drawn, step.rect, step.angle, kZGNullBrush, kZGNullPen), 0);
        EXPECT_EQ(ZGScaledImageCache::sShared.GetMadeCount(), made + (step.makesCopy ? 1 : 0));
        int largest = 0;
        int aboveOne = 0;
        int changed = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 420; ++x) {
                const ZGColor a = direct.At(x, y);
                const ZGColor b = drawn.At(x, y);
                const int d = std::max({std::abs(a.red - b.red), std::abs(a.green - b.green),
                                        std::abs(a.blue - b.blue), std::abs(a.alpha - b.alpha)});
                largest = std::max(largest, d);
                aboveOne += d > 1 ? 1 : 0;
                // Counted on the direct draw alone. At scale 1 the 300 by 200 rectangle covers
                // 60000 pixels, so 30000 asks for half of it. Without this check two blank
                // drawings would agree perfectly and pass.
                changed += a != ZGColor{90, 100, 110, 255} ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 30000) << "the photo must show";
        EXPECT_LE(largest, 3);
        // At most 420 × 320 / 500 = 268 of the 134400 pixels may differ by more than one level in
        // a channel, and by the check above none by more than three.
        EXPECT_LE(aboveOne, 420 * 320 / 500);
    }
}

// A PNG that declares width × height pixels and holds none of them.
std::string DeclaringPNG(uint32_t width, uint32_t height) {
    // The CRC-32 that PNG uses, worked bit by bit from the low end. 0 - (c & 1) is all ones when
    // the lowest bit is set and zero otherwise, so the polynomial is mixed in only for a set bit,
    // without a branch.
    const auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFF;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
        }
        return c ^ 0xFFFFFFFF;
    };
    // PNG stores its numbers with the highest byte first. The shifts give that order whatever the
    // byte order of the machine.
    const auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The chunk's type is kept together with its data because the checksum covers both but not the
    // length before them. The length written is therefore 13, two sizes of 4 bytes plus 5, without
    // the 4 letters. The explicit 5 is needed because the literal contains zero bytes, at which a
    // plain string would end.
    const std::string ihdr =
        "IHDR" + be(width) + be(height) + std::string("\x08\x06\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    png += be(13) + ihdr + be(crc(ihdr));
    const std::string idat =
        std::string("IDAT") + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    png += be(8) + idat + be(crc(idat));
    const std::string iend = "IEND";
    png += be(0) + iend + be(crc(iend));
    return png;
}

TEST(ImageFiles, FifoFolderAndHugePictureShowTheRedWordWithoutBlockingOrAllocating) {
    TestFolder folder;
    // Opening a pipe for reading normally waits for a writer, and none exists here. An image that
    // simply opened its path would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    folder.MakeFolder("folder.png");
    // The header promises 60000 × 60000 = 3.6 billion pixels, about 14 GB at four bytes each, in a
    // file of a few dozen bytes. The temporary stream closes at the end of the statement, so the
    // file is complete before it is read.
    std::ofstream(folder / "huge.png", std::ios::binary) << DeclaringPNG(60000, 60000);
    for (const char* name : {"pipe.png", "folder.png", "huge.png"}) {
        SCOPED_TRACE(name);
        AllocationWatch watch;
        CStdImage* image = ImageOf(folder / name, 0x11);
        // Read straight after the image is made, so that the large probe used for drawing below
        // does not count towards the limit of 16 MiB.
        const size_t allocated = watch.TotalBytes();
        ObjectGuard guard(image);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->GetImage().IsEmpty());
        if (AllocationWatch::Available()) {
            EXPECT_LT(allocated, 16u << 20);
        }
        const Painted p = Drawn(image, ZGRect{0, 0, 400, 400});
        EXPECT_GT(p.count, 50);
        EXPECT_EQ(p.colour, (ZGColor{255, 0, 0, 255}));
    }
}

TEST(ImageRecord, RelativePathPlacementAndZerosInBothByteOrders) {
    TestFolder folder;
    folder.MakeFolder("pics");
    WritePicture(folder / "pics/pic.png", 20, 10);
    // Declared before the images and their guards, so it is destroyed after them.
    FolderContext context(folder.Path());
    CStdImage* image = ImageOf(folder / "pics/pic.png", 0x22, &context);
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPath().String(), ZKString((folder / "pics/pic.png").c_str()));
    for (unsigned int order : {1u, 2u}) {
        SCOPED_TRACE(order);
        // The record's own level: the path "pics/pic.png" in the file-path form ("/" stored as
        // 1), the placement, 28 zero bytes.
        ZKFile pathForm(kZKFileMemory);
        pathForm.SetEndianness(order);
        ASSERT_EQ(pathForm.CreateForReadWrite(), 0);
        // The expected path bytes come from the path class itself, written in the same byte order,
        // so this test fixes where the path stands in the record and that it is relative, not how
        // a path is encoded.
        ASSERT_EQ(ZKFilePath("pics/pic.png").WriteToFile(pathForm), 0);
        const void* data = nullptr;
        unsigned long long size = 0;
        ASSERT_EQ(pathForm.GetMemoryStreamDataPtr(&data, &size), 0);
        const std::vector<uint8_t> pathBytes(static_cast<const uint8_t*>(data),
                                             static_cast<const uint8_t*>(data) + size);
        const std::vector<uint8_t> record = RecordOf(image, order);
        const std::vector<uint8_t> level =
            RecordBytes(order).Raw(pathBytes).U32(0x22).Zeros(28).Bytes();
        // Only the end of the record is compared, as this class's level comes last. Its length is
        // the path bytes plus 4 for the placement and 28 zeros.
        EXPECT_EQ(RecordTail(record, level.size()), level);
        // Read back in the same folder: the same picture, absolute in memory.
        ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
        file.SetEndianness(order);
        ASSERT_EQ(file.OpenForRead(), 0);
        auto* copy = static_cast<CStdImage*>(ZKClass::NewObjectFromFile(&context, file, 1));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetPath(), image->GetPath());
        EXPECT_EQ(copy->GetPlacement(), 0x22u);
        EXPECT_EQ(copy->GetImage().GetWidth(), 20u);
        // Writing the copy again must give the same bytes, which shows that reading loses nothing
        // and that the absolute path in memory turns relative again on the way out.
        EXPECT_EQ(RecordOf(copy, order), record);
    }
}

TEST(ImageRecord, PathFollowsTheDocumentFolderWhenBothMove) {
    TestFolder first;
    TestFolder second;
    WritePicture(first / "pic.png", 20, 10);
    FolderContext before(first.Path());
    CStdImage* image = ImageOf(first / "pic.png", 0x11, &before);
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    const std::vector<uint8_t> record = RecordOf(image);
    // The picture moves with the document; the record is read in the new folder.
    WritePicture(second / "pic.png", 20, 10);
    FolderContext after(second.Path());
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    ASSERT_EQ(file.OpenForRead(), 0);
    auto* moved = static_cast<CStdImage*>(ZKClass::NewObjectFromFile(&after, file, 1));
    ObjectGuard movedGuard(moved);
    ASSERT_NE(moved, nullptr);
    // The first folder still holds its picture, so a loaded image alone would prove little. The
    // path check is what shows that the record was resolved in the second folder.
    EXPECT_EQ(moved->GetPath().String(), ZKString((second / "pic.png").c_str()));
    EXPECT_FALSE(moved->GetImage().IsEmpty());
}

TEST(ImageDictionary, PathRelativeThenPlacementAndBackEqual) {
    TestFolder folder;
    WritePicture(folder / "pic.png", 20, 10);
    FolderContext context(folder.Path());
    CStdImage* image = ImageOf(folder / "pic.png", 0x21, &context);
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    ZKDictionary own;
    ASSERT_EQ(image->zkmGetObjectProperties(&own), 0);
    // Exactly two keys, so the class adds no others of its own and a new property has to be
    // counted here too.
    EXPECT_EQ(own.Count(), 2u);
    EXPECT_EQ(ZKValueGetasZKFilePath(own.GetValue("Path")).String(), ZKString("pic.png"));
    EXPECT_EQ(ZKValueGetasZGPlacement(own.GetValue("Placement"), false), 0x21u);
    // A relative path in the properties is made absolute against the document's folder.
    CStdImage* copy = NewImage(&context);
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->kalcSetObjectProperties(own), 0);
    EXPECT_EQ(copy->GetPath(), image->GetPath());
    EXPECT_EQ(copy->GetPlacement(), 0x21u);
    EXPECT_FALSE(copy->GetImage().IsEmpty());
    // A missing key leaves its field.
    ZKDictionary placementOnly;
    // Setting properties changes only what the dictionary names. The path set by the call before
    // must survive this one.
    placementOnly.SetValue("Placement", ZKValueSetasZGPlacement(0x22));
    ASSERT_EQ(copy->kalcSetObjectProperties(placementOnly), 0);
    EXPECT_EQ(copy->GetPath(), image->GetPath());
    EXPECT_EQ(copy->GetPlacement(), 0x22u);
}

TEST(ImageInspector, SelectImageLoadsTheChosenFileAndNamesTheChange) {
    TestFolder folder;
    WritePicture(folder / "chosen.png", 20, 10);
    ClassPanel panel(CStdImage::_Class(), {"-default"});
    panel.Send(kZKGUISignalOpen, 0);
    EXPECT_EQ(panel.Control(CStdImage::kCtrlFileName)->GetValueAsString(),
              ZKString("<No Image Selected>"));
    EXPECT_FALSE(panel.Control(CStdImage::kCtrlErrorIcon)->IsVisible());
    EXPECT_EQ(panel.Control(CStdImage::kCtrlPlacement)->GetValueAsUInt(), 0x11u);

    // The chooser's answer must be in place before the signal is sent, because the dialog is
    // opened and answered while Send runs.
    panel.Widgets().chosenPath = ZKFilePath(folder / "chosen.png");
    panel.Widgets().dialogAnswer = 1;
    const ZKGUIEvent event = panel.Send(kZKGUISignalChange, CStdImage::kCtrlSelect);
    EXPECT_EQ(event.actionName, ZKString("Change Image"));
    ASSERT_EQ(panel.Widgets().dialogs.size(), 1u);
    EXPECT_FALSE(panel.Widgets().dialogs[0].save);
    EXPECT_EQ(panel.Widgets().dialogs[0].types, "bmp;gif;jpeg;jpg;png;tiff;tif");
    EXPECT_EQ(panel.Widgets().dialogs[0].title, "Select Image...");
    const CStdImage* image = panel.At<CStdImage>(0);
    EXPECT_EQ(image->GetPath().String(), ZKString((folder / "chosen.png").c_str()));
    EXPECT_EQ(image->GetImage().GetWidth(), 20u);
    // The control shows the bare file name while the object holds the absolute path.
    EXPECT_EQ(panel.Control(CStdImage::kCtrlFileName)->GetValueAsString(), ZKString("chosen.png"));
    EXPECT_FALSE(panel.Control(CStdImage::kCtrlErrorIcon)->IsVisible());

    // A chosen file that is no picture: the error icon shows.
    std::ofstream(folder / "text.png") << "not a picture";
    panel.Widgets().chosenPath = ZKFilePath(folder / "text.png");
    // The name ends in an accepted type, so it is the content that fails. The choice still counts
    // as a change and replaces the earlier picture, which is why the same object's image is empty
    // afterwards.
    EXPECT_EQ(panel.Send(kZKGUISignalChange, CStdImage::kCtrlSelect).actionName,
              ZKString("Change Image"));
    EXPECT_TRUE(image->GetImage().IsEmpty());
    EXPECT_TRUE(panel.Control(CStdImage::kCtrlErrorIcon)->IsVisible());
}

TEST(ImageInspector, CancellingOrNoPanelChangesNothing) {
    TestFolder folder;
    WritePicture(folder / "kept.png", 20, 10);
    CStdImage* image = ImageOf(folder / "kept.png", 0x11);
    ObjectGuard guard(image);
    ASSERT_NE(image, nullptr);
    // The panel is given this existing image instead of making its own, so the checks after the
    // panel's block can look at the object itself. The guard outside the block keeps it alive
    // beyond the panel.
    ZTObjectArray<ZKObject> objects{image};
    {
        ClassPanel panel(CStdImage::_Class(), objects);
        panel.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(panel.Control(CStdImage::kCtrlFileName)->GetValueAsString(),
                  ZKString("kept.png"));
        // The chooser answers with a path but reports a cancel.
        panel.Widgets().chosenPath = ZKFilePath(folder / "other.png");
        panel.Widgets().dialogAnswer = 0;
        const ZKGUIEvent event = panel.Send(kZKGUISignalChange, CStdImage::kCtrlSelect);
        // An empty action name is how the handler reports that nothing changed, so a cancel must
        // leave it unset even though the chooser supplied a path.
        EXPECT_TRUE(event.actionName.IsEmpty());
        ASSERT_EQ(panel.Widgets().dialogs.size(), 1u);
        // The chooser starts at the current picture.
        EXPECT_EQ(panel.Widgets().dialogs[0].startPath, folder / "kept.png");
    }
    EXPECT_EQ(image->GetPath().String(), ZKString((folder / "kept.png").c_str()));
    EXPECT_EQ(image->GetImage().GetWidth(), 20u);
    // Without the application's open panel the button does nothing.
    ZKGUIDesc* description = CStdImage::BuildInspectorGUIDesc();
    ZKGUIEvent event{};
    event.signal = kZKGUISignalChange;
    event.controlID = CStdImage::kCtrlSelect;
    // Calls the handler directly, with no panel widgets around it. It must return 0, not an error,
    // and leave the event without an action name. The description was built for this call and is
    // deleted by the test.
    EXPECT_EQ(image->zkmInspector(*description, event), 0);
    EXPECT_TRUE(event.actionName.IsEmpty());
    EXPECT_EQ(image->GetPath().String(), ZKString((folder / "kept.png").c_str()));
    delete description;
}

TEST(ImageInspector, PlacementTableSetsThePlacement) {
    ClassPanel panel(CStdImage::_Class(), {"-default"});
    panel.Send(kZKGUISignalOpen, 0);
    // The control passes its value as decimal text: 34 is 2 × 16 + 2 = 0x22, the placement that
    // the pixel test above finds at the right top.
    const ZKGUIEvent event = panel.Change(CStdImage::kCtrlPlacement, "34");
    EXPECT_EQ(event.actionName, ZKString("Change Image Place"));
    EXPECT_EQ(panel.At<CStdImage>(0)->GetPlacement(), 34u);
}

TEST(ImageInspector, PanelLayout) {
    const ZKGUIDescMirror* panel = OwnPanelOf(CStdImage::_Class());
    ASSERT_NE(panel, nullptr);
    // Starting at -1 shows that the call really wrote the width, whose expected value is 0.
    int width = -1, height = -1;
    panel->GetPanelSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 182);
    std::vector<unsigned int> ids;
    for (unsigned int i = 0; i < panel->GetControllerCount(); ++i) {
        ids.push_back(panel->GetControllerByIndex(i)->ControlID());
    }
    // The order in which the controls were added, not a sorted list. The id 0 appears twice, so it
    // cannot serve to find one particular control.
    EXPECT_EQ(ids, (std::vector<unsigned int>{0, 1, 2, 4, 0, 3}));
    EXPECT_TRUE(panel->GetControllerByID(CStdImage::kCtrlFileName)->Flags() & kZKGUICtrlReadOnly);
    const char** icon = panel->GetControllerByID(CStdImage::kCtrlErrorIcon)->GetXPMIcon();
    ASSERT_NE(icon, nullptr);
    // An XPM header: 12 columns, 12 rows, 2 colours and 1 character per pixel. Entries 1 and 2 are
    // therefore the colours and the rows start at entry 3, which makes 3 + 3 the fourth row, with
    // 2 + 3 + 2 + 3 + 2 = 12 characters.
    EXPECT_STREQ(icon[0], "12 12 2 1");
    EXPECT_STREQ(icon[2], "B c #FFFF00000000");
    EXPECT_STREQ(icon[3 + 3], "ooBBBooBBBoo");
}

}  // namespace
