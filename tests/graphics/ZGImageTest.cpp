/*
 * Checks how ZGImage obtains, shares, copies, moves, saves and releases a picture, by comparing
 * the global counts of native images and their bytes with a baseline taken before the test body. A
 * shared image goes by a resource name: its holders point to one native image, and ZGSharedImages
 * counts their uses. An own image has its own native image and is duplicated when copied. Where a
 * setup fails, the tests expect the image to end up empty, whatever it held. The drawing tests
 * pass a ProcCall through the untyped user data, so that the procedures can report their
 * arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/images/ZGSharedImages.h"
#include "graphics/low/ZGImagePixels.h"
#include "graphics/low/ZGNativeImage.h"
#include "graphics/low/ZGNativePort.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKStatus.h"
#include "tests/graphics/ImageFileBytes.h"
#include "tests/graphics/ImageSupport.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

// Tests compare whole captured entries with this text, so the number, the quotes, the full stop
// and the newline must match the logged line exactly.
std::string MissingLine(const char* name) {
    return std::string("# ZKLib Error -895: Can't find resource \"") + name + "\".\n";
}

// Every test starts with no shared image and the image options clear, and two resource
// pictures in the bundle: "icon.png" (3 × 2) and "other.tiff" (4 × 4).
class ImageTest : public ::testing::Test {
protected:
    // The baselines are read last. The tagged images used for saving are temporaries that die at
    // the end of their statements, so they do not count, and a failed save returns before the
    // baselines are set.
    void SetUp() override {
        ZGImage::LowTerminate();
        ASSERT_TRUE(
            MakeTaggedImage(3, 2).SaveToFile(ResourcePath("icon.png"), kZGImageFilePNG, 1, false));
        ASSERT_TRUE(MakeTaggedImage(4, 4).SaveToFile(ResourcePath("other.tiff"), kZGImageFileTIFF,
                                                     1, false));
        fCount = ZGImage::GetImageGlobalCount();
        fBytes = ZGImage::GetImageGlobalBytes();
    }
    // Also runs after a test that stopped early at an ASSERT, so a shared image or a keep option
    // left behind does not reach the next test.
    void TearDown() override {
        ZGImage::LowTerminate();
        std::filesystem::remove(ResourcePath("icon.png"));
        std::filesystem::remove(ResourcePath("other.tiff"));
    }

    // The native images alive and their bytes since the test began.
    int64_t CountDelta() const { return int64_t{ZGImage::GetImageGlobalCount()} - fCount; }
    // The subtraction is unsigned and wraps when fewer bytes are alive than at the start; the cast
    // turns that back into a negative number. With a baseline of 24 and 0 bytes now, the result is
    // -24.
    int64_t BytesDelta() const { return int64_t(ZGImage::GetImageGlobalBytes() - fBytes); }

    uint32_t fCount = 0;
    uint64_t fBytes = 0;
};

TEST_F(ImageTest, AnEmptyImageHasNoKindSizeOrName) {
    const ZGImage image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetKind(), kZGImageKindEmpty);
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetHeight(), 0u);
    EXPECT_TRUE(image.GetResourceName().IsEmpty());
    EXPECT_EQ(image.GetNativeImage(), nullptr);
    // An empty image has neither pixels to duplicate nor a name to register, so its copy is empty
    // too.
    EXPECT_TRUE(ZGImage(image).IsEmpty());
}

// Follows one resource through two holders. The second setup finds the name registered and raises
// its count to 2 instead of making another native image, and the picture is freed when the count
// runs out.
TEST_F(ImageTest, ImagesOfOneResourceShareOneNativeImageUntilTheLastGoes) {
    ZGImage a;
    ZGImage b;
    ASSERT_TRUE(a.SetupFromResources("icon.png"));
    ASSERT_TRUE(b.SetupFromResources("icon.png"));
    EXPECT_EQ(a.GetKind(), kZGImageKindShared);
    EXPECT_EQ(a.GetResourceName(), ZKString("icon.png"));
    EXPECT_EQ(a.GetNativeImage(), b.GetNativeImage());
    EXPECT_TRUE(HoldsTaggedPicture(b, 3, 2));
    EXPECT_EQ(UseCount("icon.png"), 2);
    EXPECT_EQ(CountDelta(), 1);
    // Four bytes a pixel without row padding: 24 for the 3 × 2 icon, counted once although two
    // images show it.
    EXPECT_EQ(BytesDelta(), 3 * 2 * 4);

    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(a.GetResourceName().IsEmpty());
    // Clearing one holder lowers the count by one and must leave the other holder's pixels alone.
    EXPECT_EQ(UseCount("icon.png"), 1);
    EXPECT_TRUE(HoldsTaggedPicture(b, 3, 2));

    b.Clear();
    // UseCount gives -1 for a name that is not registered, which differs from the 0 of a kept
    // image without users.
    EXPECT_EQ(UseCount("icon.png"), -1);
    EXPECT_EQ(ZGImage::GetImageGlobalSharedCount(), 0u);
    EXPECT_EQ(CountDelta(), 0);
    EXPECT_EQ(BytesDelta(), 0);
}

// With the option set, the last user's release leaves the entry registered at count 0 and its
// native image alive, so a later setup can take it without the file.
TEST_F(ImageTest, TheKeepOptionKeepsAnUnusedSharedImageAndReusesItWithoutReading) {
    ZGImage::SetOption(kZGImageOptionKeepShared, true);
    // Kept for comparing addresses after its image has gone; the kept entry still owns the native
    // image, so the address cannot have been reused by a new one.
    const ZGNativeImage* native = nullptr;
    {
        ZGImage image;
        ASSERT_TRUE(image.SetupFromResources("icon.png"));
        native = image.GetNativeImage();
    }
    EXPECT_EQ(UseCount("icon.png"), 0);
    EXPECT_EQ(ZGImage::GetImageGlobalSharedCount(), 1u);
    EXPECT_EQ(CountDelta(), 1);

    // The file is gone: a new user can only have the kept image.
    std::filesystem::remove(ResourcePath("icon.png"));
    ZGImage again;
    ASSERT_TRUE(again.SetupFromResources("icon.png"));
    EXPECT_EQ(again.GetNativeImage(), native);
    EXPECT_EQ(UseCount("icon.png"), 1);
    // A use given back more often than taken never counts below 0.
    ZGSharedImages::sShared.UnregisterImage("icon.png");
    // The first call brings the count from 1 to 0 and this one finds it at 0 already. The image
    // named again still believes it holds a use, and gives that back too when it is destroyed.
    ZGSharedImages::sShared.UnregisterImage("icon.png");
    EXPECT_EQ(UseCount("icon.png"), 0);

    ZGImage::SetOption(kZGImageOptionKeepShared, false);
    EXPECT_EQ(ZGImage::GetOptions(), 0u);
}

// Setting up the name an image already shows succeeds without taking a second use. A count of 2
// here would never come down to nothing, because the image gives back one use when it is cleared.
TEST_F(ImageTest, SettingUpTheNameShownKeepsItsUse) {
    ZGImage image;
    ASSERT_TRUE(image.SetupFromResources("icon.png"));
    const ZGNativeImage* native = image.GetNativeImage();
    EXPECT_TRUE(image.SetupFromResources("icon.png"));
    // The name comes from the image itself, so the setup must not lose its argument by clearing
    // the image before comparing the names.
    EXPECT_TRUE(image.SetupFromResources(image.GetResourceName()));
    EXPECT_EQ(UseCount("icon.png"), 1);
    EXPECT_EQ(image.GetNativeImage(), native);
}

TEST_F(ImageTest, AnotherNameIsTakenBeforeTheOldOneIsGivenBack) {
    ZGImage image;
    ASSERT_TRUE(image.SetupFromResources("icon.png"));
    ASSERT_TRUE(image.SetupFromResources("other.tiff"));
    EXPECT_EQ(image.GetResourceName(), ZKString("other.tiff"));
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 4u);
    // After the switch the icon has lost its last user and is unregistered, while the new name has
    // one use, so a single native image remains.
    EXPECT_EQ(UseCount("icon.png"), -1);
    EXPECT_EQ(UseCount("other.tiff"), 1);
    EXPECT_EQ(CountDelta(), 1);

    // A failing name still gives the old one back.
    LogCapture log;
    EXPECT_FALSE(image.SetupFromResources("missing.png"));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(UseCount("other.tiff"), -1);
    EXPECT_EQ(log.Take(), std::vector<std::string>{MissingLine("missing.png")});
}

// Five kinds of bad resource must behave alike: no file, a broken PNG, a folder, and a drawing
// under its own and under a false suffix. A failure is not remembered, so the second attempt tries
// again and logs again.
TEST_F(ImageTest, AMissingOrUnreadableResourceLogsOncePerAttemptAndLeavesTheImageEmpty) {
    // The first four bytes match the PNG signature and the fifth does not, so a check of the
    // opening letters alone would let this file through.
    WriteBytes(ResourcePath("garbage.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
    mkdir(ResourcePath("folder.png").c_str(), 0755);
    // A drawing is no picture that the readers take, whatever it is named.
    WriteBytes(ResourcePath("drawing.svg"), SmallSvg());
    WriteBytes(ResourcePath("drawing.png"), SmallSvg());
    for (const char* name :
         {"missing.png", "garbage.png", "folder.png", "drawing.svg", "drawing.png"}) {
        SCOPED_TRACE(name);
        // Made anew for each name, so the two lines expected below come from this name's two
        // attempts.
        LogCapture log;
        ZGImage image;
        EXPECT_FALSE(image.SetupFromResources(name));
        EXPECT_FALSE(image.SetupFromResources(name));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetKind(), kZGImageKindEmpty);
        EXPECT_TRUE(image.GetResourceName().IsEmpty());
        EXPECT_EQ(log.Take(), (std::vector<std::string>{MissingLine(name), MissingLine(name)}));
        EXPECT_EQ(UseCount(name), -1);
        // Asks the registry directly, without an image. It comes after the log was taken, so
        // nothing it logs enters the comparison above.
        EXPECT_EQ(ZGSharedImages::sShared.RegisterImage(name), nullptr);
    }
    EXPECT_EQ(CountDelta(), 0);
    std::filesystem::remove(ResourcePath("garbage.png"));
    // The folder is empty, so remove takes it away just like a file.
    std::filesystem::remove(ResourcePath("folder.png"));
    std::filesystem::remove(ResourcePath("drawing.svg"));
    std::filesystem::remove(ResourcePath("drawing.png"));
}

// An empty name fails without a log line, unlike a name that cannot be found. It still clears what
// the image held, tried first with an own picture and then with a shared one, whose use must be
// given back.
TEST_F(ImageTest, AnEmptyNameClearsTheImageAndFails) {
    LogCapture log;
    ZGImage image = MakeTaggedImage(2, 2);
    EXPECT_FALSE(image.SetupFromResources(""));
    EXPECT_TRUE(image.IsEmpty());
    ASSERT_TRUE(image.SetupFromResources("icon.png"));
    EXPECT_FALSE(image.SetupFromResources(""));
    EXPECT_EQ(UseCount("icon.png"), -1);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(CountDelta(), 0);
}

// Copying a shared image adds a use and no pixels; copying an own image makes a second native
// image. The counts follow from that: one for the icon, one for own and one for ownCopy make 3.
TEST_F(ImageTest, CopiesRegisterASharedNameAgainAndDuplicateAnOwnImage) {
    ZGImage shared;
    ASSERT_TRUE(shared.SetupFromResources("icon.png"));
    ZGImage sharedCopy(shared);
    EXPECT_EQ(sharedCopy.GetKind(), kZGImageKindShared);
    EXPECT_EQ(sharedCopy.GetNativeImage(), shared.GetNativeImage());
    EXPECT_EQ(UseCount("icon.png"), 2);
    EXPECT_EQ(CountDelta(), 1);

    const ZGImage own = MakeTaggedImage(5, 3);
    // Holds 24 bytes for the icon and 60 for the 5 × 3 picture, 84 in all; the copy below adds
    // another 60.
    const int64_t bytes = BytesDelta();
    ZGImage ownCopy = own;
    EXPECT_EQ(ownCopy.GetKind(), kZGImageKindOwn);
    EXPECT_NE(ownCopy.GetNativeImage(), own.GetNativeImage());
    EXPECT_TRUE(HoldsTaggedPicture(ownCopy, 5, 3));
    EXPECT_EQ(CountDelta(), 3);
    EXPECT_EQ(BytesDelta(), bytes + 5 * 3 * 4);

    // Assigning an own image over a shared one gives the name back; an empty one clears.
    sharedCopy = own;
    EXPECT_EQ(sharedCopy.GetKind(), kZGImageKindOwn);
    EXPECT_TRUE(sharedCopy.GetResourceName().IsEmpty());
    EXPECT_EQ(UseCount("icon.png"), 1);
    // At this point sharedCopy has its own duplicate, so four native images are alive until this
    // assignment frees the one of ownCopy. That is why 3 is expected at the end.
    ownCopy = ZGImage();
    EXPECT_TRUE(ownCopy.IsEmpty());
    ownCopy.Assign(ownCopy);
    // Assigning an image to itself must not release first and copy afterwards: that would drop the
    // last use of the icon and lose its picture.
    shared.Assign(shared);
    EXPECT_EQ(UseCount("icon.png"), 1);
    EXPECT_EQ(CountDelta(), 3);
}

// A move passes on the same native image, so addresses stay equal and the count stands still. The
// source ends up empty and holds no use, and clearing it later must not give one back a second
// time.
TEST_F(ImageTest, MovesHandOverThePictureAndASharedUseWithoutCopies) {
    ZGImage own = MakeTaggedImage(5, 3);
    const ZGNativeImage* pixels = own.GetNativeImage();
    const int64_t count = CountDelta();
    ZGImage moved(std::move(own));
    EXPECT_EQ(moved.GetNativeImage(), pixels);
    EXPECT_EQ(moved.GetKind(), kZGImageKindOwn);
    EXPECT_TRUE(HoldsTaggedPicture(moved, 5, 3));
    EXPECT_TRUE(own.IsEmpty());  // NOLINT(bugprone-use-after-move): left empty on purpose
    EXPECT_EQ(own.GetWidth(), 0u);
    EXPECT_EQ(CountDelta(), count);

    // A shared image moved over another holder of the same name: one use given back, one taken.
    ZGImage shared;
    ZGImage sameName;
    ASSERT_TRUE(shared.SetupFromResources("icon.png"));
    ASSERT_TRUE(sameName.SetupFromResources("icon.png"));
    EXPECT_EQ(UseCount("icon.png"), 2);
    // Both hold the icon, so the count is 2. The target gives back its own use and takes over that
    // of the source, which leaves 1 and keeps the picture registered.
    sameName = std::move(shared);
    EXPECT_EQ(sameName.GetKind(), kZGImageKindShared);
    EXPECT_EQ(sameName.GetResourceName(), ZKString("icon.png"));
    EXPECT_TRUE(shared.IsEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(shared.GetResourceName().IsEmpty());
    EXPECT_EQ(UseCount("icon.png"), 1);
    EXPECT_TRUE(HoldsTaggedPicture(sameName, 3, 2));

    // An own image moved over the shared one gives its name back; the emptied one clears nothing.
    sameName = std::move(moved);
    EXPECT_EQ(sameName.GetNativeImage(), pixels);
    EXPECT_EQ(UseCount("icon.png"), -1);
    shared.Clear();
    moved.Clear();  // NOLINT(bugprone-use-after-move)
    // The icon went with its last user, so what remains is the 5 × 3 picture that count already
    // included.
    EXPECT_EQ(CountDelta(), count);
}

// The 144 bytes of the 6 × 6 picture must be gone once the icon is shown, leaving the icon's 24 as
// the whole difference.
TEST_F(ImageTest, ASharedSetupClearsAnOwnImageFirst) {
    ZGImage image = MakeTaggedImage(6, 6);
    EXPECT_EQ(CountDelta(), 1);
    ASSERT_TRUE(image.SetupFromResources("icon.png"));
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(CountDelta(), 1);
    EXPECT_EQ(BytesDelta(), 3 * 2 * 4);
}

// Stopping empties the registry while an image still shows a registered picture. The holder must
// therefore keep the native image alive by itself, and its later Clear must cope with a name no
// longer registered.
TEST_F(ImageTest, StoppingTheImagesLetsSharedOnesGoWithoutHarmingTheirHolders) {
    ZGImage image;
    ASSERT_TRUE(image.SetupFromResources("icon.png"));
    ZGImage::LowTerminate();
    EXPECT_EQ(ZGImage::GetImageGlobalSharedCount(), 0u);
    // The holder still draws its picture and gives its use back harmlessly.
    EXPECT_TRUE(HoldsTaggedPicture(image, 3, 2));
    image.Clear();
    EXPECT_EQ(CountDelta(), 0);
}

TEST_F(ImageTest, ReadsImageFilesAndGivesAnEmptyImageForBadOnes) {
    TestFolder folder;
    const ZGImage picture = MakeTaggedImage(7, 5);
    for (ZGImageFileFormat format : {kZGImageFilePNG, kZGImageFileTIFF}) {
        // The path has no suffix, so the reader has to tell the format from the file's content.
        const std::string path = folder / ("picture" + std::to_string(format));
        ASSERT_TRUE(picture.SaveToFile(path, format, 1, false));
        ZGImage read;
        EXPECT_TRUE(read.SetupFromFile(path));
        EXPECT_EQ(read.GetKind(), kZGImageKindOwn);
        EXPECT_TRUE(HoldsTaggedPicture(read, 7, 5)) << format;
    }
    // Just the picture is alive here, as the images read in the loop are gone; the failing reads
    // below must bring the count back to this.
    const int64_t before = CountDelta();

    // The file saved under the format numbered 2, so this name depends on the numeric values of
    // the formats.
    Bytes png = ReadBytes(folder / "picture2");
    WriteBytes(folder / "truncated.png", Bytes(png.begin(), png.begin() + png.size() / 2));
    // A PNG ends with a 12-byte IEND chunk, and the four bytes before it are the checksum of the
    // previous chunk. The 20th byte from the end is covered by that checksum, which no longer fits
    // once the bits are flipped.
    png[png.size() - 20] ^= 0x55;
    WriteBytes(folder / "corrupt.png", png);
    // A small file declaring 30000 × 30000 pixels: above the readers' limit.
    WriteBytes(folder / "huge.png", PngHeaderOnly(30000, 30000));
    WriteBytes(folder / "text.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    // Opening a pipe for reading normally waits until somebody writes to it. Nobody does here, so
    // a reader that opened it blindly would hang the test instead of failing.
    ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    for (const std::string name :
         {"truncated.png", "corrupt.png", "huge.png", "text.png", "fifo.png", "missing.png", ""}) {
        SCOPED_TRACE(name);
        LogCapture log;
        // Starts with a picture, so that the checks below show a failed read clearing it.
        ZGImage image = picture;
        EXPECT_FALSE(image.SetupFromFile(name.empty() ? ZKFilePath() : ZKFilePath(folder / name)));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetKind(), kZGImageKindEmpty);
        // Reading a plain file fails silently; the log line belongs to the setup from resources.
        EXPECT_TRUE(log.Take().empty());
    }
    EXPECT_EQ(CountDelta(), before);
}

// Refuses two unknown format numbers, an empty image and an empty path, then saves the same
// picture in the three known formats. A refusal must leave no file behind.
TEST_F(ImageTest, SavesOnlyKnownFormatsOfAnImageToANamedFile) {
    TestFolder folder;
    const ZGImage picture = MakeTaggedImage(4, 3);
    struct Case {
        const char* name;
        ZGImageFileFormat format;
        bool empty;
        bool saved;
    };
    const Case cases[] = {{"format0", 0, false, false},
                          {"format4", 4, false, false},
                          {"empty.png", kZGImageFilePNG, true, false},
                          {"", kZGImageFilePNG, false, false},
                          {"ok.jpg", kZGImageFileJPEG, false, true},
                          {"ok.png", kZGImageFilePNG, false, true},
                          {"ok.tif", kZGImageFileTIFF, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZGImage image = c.empty ? ZGImage() : picture;
        // An empty name stays an empty path and is not joined to the folder; the check for a file
        // is then skipped, as there is none to look for.
        const std::string path = *c.name != 0 ? folder / c.name : std::string();
        EXPECT_EQ(image.SaveToFile(ZKFilePath(path), c.format, 0.9, false), c.saved);
        if (!path.empty()) {
            EXPECT_EQ(std::filesystem::exists(path), c.saved);
        }
    }
}

TEST_F(ImageTest, SavingLimitsTheJpegQualityIgnoresItForPngAndTellsTheHighResolution) {
    TestFolder folder;
    const ZGImage picture = MakeTaggedImage(16, 16);
    // Writes to the same path each time and returns the bytes. A save must replace the old file
    // entirely, or the tail of a longer one would spoil the comparisons.
    auto saved = [&](ZGImageFileFormat format, double quality, bool high) {
        const std::string path = folder / "saved";
        EXPECT_TRUE(picture.SaveToFile(path, format, quality, high));
        return ReadBytes(path);
    };
    // A quality above 1 is limited to 1, so both files are equal byte for byte.
    EXPECT_EQ(saved(kZGImageFileJPEG, 1.5, false), saved(kZGImageFileJPEG, 1.0, false));
    EXPECT_NE(saved(kZGImageFileJPEG, 0.3, false), saved(kZGImageFileJPEG, 1.0, false));
    EXPECT_EQ(saved(kZGImageFilePNG, 0.1, false), saved(kZGImageFilePNG, 1.0, false));
    const Bytes high = saved(kZGImageFilePNG, 1.0, true);
    const std::string text(high.begin(), high.end());
    const size_t phys = text.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // After the four letters of the chunk type comes the horizontal resolution as four bytes,
    // highest first, in pixels per metre. Offsets 6 and 7 are its lower half: 144 per inch divided
    // by 0.0254 is 5669.3, stored as 5669.
    EXPECT_EQ(high[phys + 6] << 8 | high[phys + 7], 5669);
    const Bytes jpeg = saved(kZGImageFileJPEG, 0.8, true);
    // In a JFIF file the horizontal density stands in bytes 14 and 15, highest first, behind the
    // start marker, the segment header, the identifier, the version and the unit. High resolution
    // doubles the usual 72 to 144.
    EXPECT_EQ(jpeg[14] << 8 | jpeg[15], 144);
}

TEST_F(ImageTest, ASnapshotOfABitmapIsCountedAndKeepsThePixelsOfItsMoment) {
    ZGBitmap bitmap(6, 4, kZGBitmapOptionZeroFill);
    bitmap.ClearPixels(ZGColor{10, 20, 30, 255});
    ZGImage image(bitmap);
    EXPECT_EQ(image.GetKind(), kZGImageKindOwn);
    EXPECT_EQ(image.GetWidth(), 6u);
    EXPECT_EQ(image.GetHeight(), 4u);
    EXPECT_EQ(CountDelta(), 1);
    EXPECT_EQ(BytesDelta(), 6 * 4 * 4);
    bitmap.ClearPixels(ZGColor{99, 99, 99, 255});
    // Reads the last column and row of the 6 × 4 snapshot, which must keep the first colour
    // although the bitmap has since been filled with another.
    EXPECT_EQ(ZGBitmap(image, 0).GetPixelColor(5, 3), (ZGColor{10, 20, 30, 255}));

    // A bitmap without pixels gives an empty image.
    EXPECT_FALSE(image.SetupFromBitmap(ZGBitmap()));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(CountDelta(), 0);
}

// Pixels in the native byte order change hands with their storage. Refused pixels stay with the
// caller, since std::move by itself moves nothing, but the image is cleared all the same.
TEST_F(ImageTest, PixelsAreTakenWithoutACopyWhenTheNativeLayerCanDrawThem) {
    ZGImagePixels pixels;
    pixels.width = 5;
    pixels.height = 3;
    // Five pixels need 20 bytes, so four bytes of each row are padding. The byte count expected
    // below leaves them out: 60, not 72.
    pixels.rowBytes = 24;  // a padded row
    pixels.littleEndian = ZGNativePortPixelsAreLittleEndian();
    pixels.hasAlpha = true;
    pixels.pixels.assign(24 * 3, 0);
    // The lower-right pixel, opaque blue.
    uint8_t* corner = pixels.pixels.data() + 2 * 24 + 4 * 4;
    // Blue is the lowest byte of the 32-bit pixel and alpha the highest, so their places swap with
    // the byte order.
    corner[pixels.littleEndian ? 0 : 3] = 200;
    corner[pixels.littleEndian ? 3 : 0] = 255;
    const uint8_t* storage = pixels.pixels.data();
    ZGImage image;
    ASSERT_TRUE(image.SetupFromPixels(std::move(pixels)));
    EXPECT_EQ(image.GetKind(), kZGImageKindOwn);
    EXPECT_EQ(image.GetWidth(), 5u);
    EXPECT_EQ(image.GetHeight(), 3u);
    EXPECT_EQ(CountDelta(), 1);
    EXPECT_EQ(BytesDelta(), 5 * 3 * 4);
    // The same address as before the move proves that the buffer was taken over and not copied.
    EXPECT_EQ(ZGNativeImageGetPixels(*image.GetNativeImage()).pixels.data(), storage);
    // Bitmap coordinates count y from the bottom, so the last stored row is y = 0.
    EXPECT_EQ(ZGBitmap(image, 0).GetPixelColor(4, 0), (ZGColor{0, 0, 200, 255}));

    // Another byte order, or fewer rows than the height, is refused and left to the caller.
    ZGImagePixels other;
    other.width = 2;
    other.height = 2;
    other.rowBytes = 8;
    other.littleEndian = !ZGNativePortPixelsAreLittleEndian();
    other.pixels.assign(16, 7);
    EXPECT_FALSE(image.SetupFromPixels(std::move(other)));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(CountDelta(), 0);
    EXPECT_EQ(other.pixels, std::vector<uint8_t>(16, 7));
    other.littleEndian = ZGNativePortPixelsAreLittleEndian();
    // Two rows of 8 bytes need 16; 12 bytes cover one row and a half.
    other.pixels.resize(12);
    EXPECT_FALSE(image.SetupFromPixels(std::move(other)));
    EXPECT_EQ(other.pixels.size(), 12u);
}

// What the drawing procedures were called with.
struct ProcCall {
    int calls = 0;
    double scale = 0.0;
    ZGRect area;
    ZGRect scrollRect;
    // Width of the context handed to the procedure, in scaled pixels, whereas area is in the units
    // of the size.
    double contextWidth = 0.0;
};

// Notes its arguments in the ProcCall behind userData and paints the left half red. Casting const
// away is allowed because the tests pass objects that are not const themselves.
void RecordAndFillLeftHalf(const ZGContext& ctx, double scale, const ZGRect& area,
                           const void* userData) {
    auto* call = static_cast<ProcCall*>(const_cast<void*>(userData));
    ++call->calls;
    call->scale = scale;
    call->area = area;
    call->contextWidth = ctx.width;
    // The context arrives const, so flags and brush are changed on a copy.
    ZGContext c = ctx;
    c.flags = 0;
    c.brush.SetStyleSolid(ZGColor{255, 0, 0, 255});
    c.DrawRect(ZGRect{0, 0, area.Width() / 2, area.Height()});
}

// Leaves the drawing and the common fields to the other procedure and adds the scroll rectangle.
void RecordScrolled(const ZGContext& ctx, double scale, const ZGRect& area,
                    const ZGRect& scrollRect, const void* userData) {
    RecordAndFillLeftHalf(ctx, scale, area, userData);
    static_cast<ProcCall*>(const_cast<void*>(userData))->scrollRect = scrollRect;
}

// The two factors multiply, 2 × 1.5 = 3, so a size of 100 × 50 gives 300 × 150 pixels while the
// procedure still sees an area of 100 × 50.
TEST_F(ImageTest, DrawingProceduresDrawInTheUnitsOfTheSizeIntoScaledPixels) {
    ProcCall call;
    const std::unique_ptr<ZGImage> image =
        ZGImageCreateWithProc(&RecordAndFillLeftHalf, ZGSize{100, 50}, 2, 1.5, &call);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.scale, 3.0);
    EXPECT_EQ(call.area, (ZGRect{0, 0, 100, 50}));
    EXPECT_EQ(call.contextWidth, 300.0);
    ASSERT_EQ(image->GetWidth(), 300u);
    ASSERT_EQ(image->GetHeight(), 150u);
    const ZGBitmap pixels(*image, 0);
    // The red half is 50 units or 150 pixels wide, so column 149 is the last red one and column
    // 150 is untouched.
    EXPECT_EQ(pixels.GetPixelColor(149, 75), (ZGColor{255, 0, 0, 255}));
    EXPECT_EQ(pixels.GetPixelColor(150, 75), kZGNullColor);

    ProcCall scrolled;
    const ZGRect scrollRect{5, 6, 7, 8};
    const std::unique_ptr<ZGImage> other = ZGImageScrolledCreateWithProc(
        &RecordScrolled, ZGSize{10.2, 4.4}, scrollRect, 1, 1, &scrolled);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(scrolled.scrollRect, scrollRect);
    // The fractional size 10.2 × 4.4 ends in whole pixels, 10 × 4.
    EXPECT_EQ(other->GetWidth(), 10u);
    EXPECT_EQ(other->GetHeight(), 4u);
}

TEST_F(ImageTest, DrawingProceduresAreNotCalledForAnEmptySize) {
    // NaN compares false with everything, so a check for a width of 0 or less would let the last
    // size pass.
    const ZGSize sizes[] = {{10, 0}, {0, 10}, {-5, 5}, {std::nan(""), 3}};
    for (const ZGSize& size : sizes) {
        ProcCall call;
        EXPECT_EQ(ZGImageCreateWithProc(&RecordAndFillLeftHalf, size, 1, 1, &call), nullptr);
        EXPECT_EQ(ZGImageScrolledCreateWithProc(&RecordScrolled, size, ZGRect{}, 1, 1, &call),
                  nullptr);
        EXPECT_EQ(call.calls, 0);
    }
    // A size whose pixels cannot be had still calls the procedure and gives an empty image.
    ProcCall call;
    const std::unique_ptr<ZGImage> image =
        ZGImageCreateWithProc(&RecordAndFillLeftHalf, ZGSize{40000, 2}, 1, 1, &call);
    // Tells two failures apart: an empty size returns null without a call, while a size without
    // pixels returns an empty image after one.
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsEmpty());
    EXPECT_EQ(call.calls, 1);
}

}  // namespace
