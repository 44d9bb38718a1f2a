#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/images/ZGImageFile.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/linux/ZKFileLinux.h"
#include "tests/graphics/ImageFileBytes.h"
#include "tests/kernel/FileCalls.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (whose header GCC does not install): calls the hooks on every
// allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

// A fresh folder for one test, removed with its content at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = testing::TempDir() + "zg-images-XXXXXX";
        fPath = mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
    }
    ~TempFolder() {
        if (!fPath.empty()) std::filesystem::remove_all(fPath);
    }
    std::string operator/(const std::string& name) const { return fPath + name; }

private:
    std::string fPath;
};

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// The pixel at column x of row y (top row 0), read through the byte-order flag.
Rgba PixelAt(const ZGImagePixels& image, uint32_t x, uint32_t y) {
    const uint8_t* p = image.pixels.data() + size_t(y) * image.rowBytes + size_t(x) * 4;
    return image.littleEndian ? Rgba{p[2], p[1], p[0], p[3]} : Rgba{p[1], p[2], p[3], p[0]};
}

void SetPixel(ZGImagePixels* image, uint32_t x, uint32_t y, Rgba c) {
    uint8_t* p = image->pixels.data() + size_t(y) * image->rowBytes + size_t(x) * 4;
    if (image->littleEndian) {
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
    } else {
        p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
    }
}

// An opaque picture whose every pixel differs from its neighbours, with rows padded by 8 bytes
// so that the writers must honour rowBytes. Smooth, when asked, for the lossy format.
ZGImagePixels MakePicture(uint32_t width, uint32_t height, bool littleEndian, bool smooth) {
    ZGImagePixels image;
    image.width = width;
    image.height = height;
    image.rowBytes = width * 4 + 8;
    image.littleEndian = littleEndian;
    image.pixels.assign(size_t(image.rowBytes) * height, 0xEE);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba c = smooth ? Rgba{uint8_t(x * 255 / width), uint8_t(y * 255 / height),
                                         uint8_t((x + y) * 127 / (width + height)), 255}
                                  : Rgba{uint8_t(x * 37 + y), uint8_t(y * 53 + x * 3),
                                         uint8_t((x ^ y) * 11), 255};
            SetPixel(&image, x, y, c);
        }
    }
    return image;
}

int MaxDifference(const ZGImagePixels& a, const ZGImagePixels& b) {
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) {
            const Rgba p = PixelAt(a, x, y);
            const Rgba q = PixelAt(b, x, y);
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a})
                worst = std::max(worst, std::abs(d));
        }
    }
    return worst;
}

Bytes Encoded(const ZGImagePixels& image, ZGImageFileFormat format, double quality,
              bool highResolution) {
    Bytes bytes;
    EXPECT_TRUE(ZGImageFile::Encode(image, format, quality, highResolution, &bytes));
    return bytes;
}

// A 2 × 2 GIF: red, green over blue, white; with transparentWhite, white is the transparent
// colour. A second frame, all red, follows when twoFrames.
Bytes SmallGif(bool transparentWhite, bool twoFrames) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2,   0,   0x81, 0,  0,
                 255, 0,   0,   0,   255, 0,   0, 0, 255, 255, 255,  255};
    if (transparentWhite) gif.insert(gif.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 3, 0});
    // Indexes 0, 1, 2, 3 as LZW codes of 3 then 4 bits: clear, 0, 1, 2, 3, end.
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3, 0x44, 0x34, 0x05, 0});
    if (twoFrames) {
        // All index 0: clear, 0, 6 (0 0), 0, end.
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x84, 0x51, 0});
    }
    gif.push_back(0x3B);
    return gif;
}

// A 2 × 2 BMP of 24-bit pixels, stored bottom row first: red, green over blue, white.
Bytes SmallBmp() {
    Bytes bmp = {'B', 'M', 70,   0,    0, 0, 0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                 2,   0,   0,    0,    2, 0, 0,    0,    1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                 0,   0,   0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    bmp.insert(bmp.end(), {255, 0, 0, 255, 255, 255, 0, 0});  // blue, white
    bmp.insert(bmp.end(), {0, 0, 255, 0, 255, 0, 0, 0});      // red, green
    return bmp;
}

// A 2 × 2 icon of 32-bit pixels (blue, green, red, alpha), stored bottom row first with an AND
// mask that hides nothing: red, green over blue, white.
Bytes SmallIco() {
    Bytes ico = {0, 0, 1, 0, 1, 0};                                              // one icon
    ico.insert(ico.end(), {2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0, 0});  // its entry
    ico.insert(ico.end(), {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0});   // twice as high
    ico.resize(ico.size() + 24, 0);
    ico.insert(ico.end(), {255, 0, 0, 255, 255, 255, 255, 255});  // blue, white
    ico.insert(ico.end(), {0, 0, 255, 255, 0, 255, 0, 255});      // red, green
    ico.resize(ico.size() + 8, 0);                                // the mask's two rows
    return ico;
}

// The same 2 × 2 picture in the text and plain formats that the system's loaders read: a binary
// PPM, an XPM and a Targa file of 24-bit pixels stored top row first.
Bytes SmallPpm() {
    const std::string header = "P6\n2 2\n255\n";
    Bytes ppm(header.begin(), header.end());
    ppm.insert(ppm.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    return ppm;
}

Bytes SmallXpm() {
    const std::string text =
        "/* XPM */\nstatic char *picture[] = {\n\"2 2 4 1\",\n\"r c #FF0000\",\n"
        "\"g c #00FF00\",\n\"b c #0000FF\",\n\"w c #FFFFFF\",\n\"rg\",\n\"bw\"};\n";
    return Bytes(text.begin(), text.end());
}

// The same picture with headers that its loader never reads in comments before and inside the
// array, and a "/" outside a comment that takes the quote after it along.
Bytes SmallXpmWithDecoys() {
    const std::string text =
        "/* XPM */\n/* \"30000 30000 1 1\" { */\nstatic char *picture[] = { /* \"9 9 1 1\" */\n"
        "/\"\"2 2 4 1\",\n\"r c #FF0000\",\n\"g c #00FF00\",\n\"b c #0000FF\",\n"
        "\"w c #FFFFFF\",\n\"rg\",\n\"bw\"};\n";
    return Bytes(text.begin(), text.end());
}

// Black where a bit is set, least significant bit first.
Bytes SmallXbm() {
    const std::string text =
        "#define picture_width 2\n#define picture_height 2\n"
        "static unsigned char picture_bits[] = {\n0x01, 0x02 };\n";
    return Bytes(text.begin(), text.end());
}

Bytes SmallTga() {
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20};
    tga.insert(tga.end(), {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});  // blue, green, red
    return tga;
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

TEST(ImageFile, WritesAndReadsPngAndTiffExactlyInBothByteOrders) {
    struct Case {
        ZGImageFileFormat format;
        bool writtenLittle;
        bool readLittle;
    };
    const Case cases[] = {{kZGImageFilePNG, false, false}, {kZGImageFilePNG, true, false},
                          {kZGImageFilePNG, false, true},  {kZGImageFileTIFF, false, false},
                          {kZGImageFileTIFF, true, true},  {kZGImageFileTIFF, true, false}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " written little "
                                        << c.writtenLittle << " read little " << c.readLittle);
        const ZGImagePixels picture = MakePicture(13, 7, c.writtenLittle, false);
        const std::string path = folder / "picture";
        ASSERT_TRUE(ZGImageFile::WriteToPath(path, picture, c.format, 0.5, true));
        ZGImagePixels read;
        read.littleEndian = c.readLittle;
        ASSERT_TRUE(ZGImageFile::ReadFromPath(path, &read));
        EXPECT_EQ(read.width, 13u);
        EXPECT_EQ(read.height, 7u);
        EXPECT_EQ(read.littleEndian, c.readLittle);
        EXPECT_FALSE(read.hasAlpha);
        EXPECT_EQ(MaxDifference(picture, read), 0);
    }
}

TEST(ImageFile, WritesJpegThatReadsBackWithinTolerance) {
    const ZGImagePixels picture = MakePicture(64, 48, true, true);
    TempFolder folder;
    const std::string path = folder / "picture.jpg";
    ASSERT_TRUE(ZGImageFile::WriteToPath(path, picture, kZGImageFileJPEG, 1.0, false));
    ZGImagePixels read;
    ASSERT_TRUE(ZGImageFile::ReadFromPath(path, &read));
    ASSERT_EQ(read.width, 64u);
    ASSERT_EQ(read.height, 48u);
    EXPECT_LE(MaxDifference(picture, read), 6);
}

// A read for a copy much smaller than the picture: a JPEG is decoded at the smallest of 1/8, 1/4
// and 1/2 of its sides (rounded up) that holds the share asked, or whole above 1/2; PNG and TIFF
// have no such decode and read whole. The picture's own size is told, and its limits apply.
TEST(ImageFile, ReadsAJpegReducedToTheSmallestScaleThatHoldsTheShareAskedOtherFormatsWhole) {
    // Odd sides, so that the reduced ones are rounded up.
    const ZGImagePixels picture = MakePicture(203, 101, true, true);
    struct Case {
        const char* name;
        ZGImageFileFormat format;
        double least;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {
        {"JPEG at a tenth: an eighth", kZGImageFileJPEG, 0.1, 26, 13},
        {"JPEG at an eighth exactly", kZGImageFileJPEG, 0.125, 26, 13},
        {"JPEG at a fifth: a quarter", kZGImageFileJPEG, 0.2, 51, 26},
        {"JPEG at 0.3: a half", kZGImageFileJPEG, 0.3, 102, 51},
        {"JPEG at 0.51: whole", kZGImageFileJPEG, 0.51, 203, 101},
        {"JPEG at 1: whole", kZGImageFileJPEG, 1.0, 203, 101},
        {"PNG at a tenth: whole", kZGImageFilePNG, 0.1, 203, 101},
        {"TIFF at a tenth: whole", kZGImageFileTIFF, 0.1, 203, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Encoded(picture, c.format, 0.9, false);
        for (bool little : {false, true}) {
            ZGImagePixels read;
            read.littleEndian = little;
            ZGImageReduction reduction;
            reduction.least = c.least;
            ASSERT_TRUE(
                ZGImageFile::ReadReducedFromMemory(file.data(), file.size(), &read, &reduction));
            EXPECT_EQ(read.width, c.width);
            EXPECT_EQ(read.height, c.height);
            EXPECT_EQ(read.rowBytes, c.width * 4);
            EXPECT_EQ(reduction.pictureWidth, 203u);
            EXPECT_EQ(reduction.pictureHeight, 101u);
            EXPECT_EQ(reduction.factor, (203 + c.width - 1) / c.width);
            // A pixel read holds the colours of the block of the picture it stands for (the
            // picture is a smooth ramp: those of the block's middle), in either byte order.
            const auto step = static_cast<uint32_t>(std::lround(203.0 / c.width));
            const Rgba shown = PixelAt(read, c.width / 2, c.height / 2);
            const Rgba there =
                PixelAt(picture, c.width / 2 * step + step / 2, c.height / 2 * step + step / 2);
            EXPECT_NEAR(shown.r, there.r, 4);
            EXPECT_NEAR(shown.g, there.g, 4);
            EXPECT_NEAR(shown.b, there.b, 4);
            EXPECT_EQ(shown.a, 255);
        }
        // A reduced read refuses what a whole read refuses: the limit is the picture's own.
        ZGImagePixels refused;
        ZGImageReduction reduction;
        reduction.least = c.least;
        EXPECT_FALSE(ZGImageFile::ReadReducedFromMemory(file.data(), file.size(), &refused,
                                                        &reduction, 203 * 101 - 1));
        EXPECT_TRUE(refused.IsEmpty());
        EXPECT_EQ(reduction.pictureWidth, 0u);
    }
    // A picture of a pixel is its own eighth: it is read whole, not called reduced.
    const Bytes dot = Encoded(MakePicture(1, 1, true, true), kZGImageFileJPEG, 0.9, false);
    ZGImagePixels read;
    ZGImageReduction reduction;
    reduction.least = 0.1;
    ASSERT_TRUE(ZGImageFile::ReadReducedFromMemory(dot.data(), dot.size(), &read, &reduction));
    EXPECT_EQ(read.width, 1u);
    EXPECT_EQ(reduction.factor, 1u);
}

TEST(ImageFile, WritesTheResolutionOfEachFormat) {
    const ZGImagePixels picture = MakePicture(4, 3, false, false);
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "high resolution" : "normal resolution");
        // JFIF: the APP0 segment follows the start marker; unit at 13, densities at 14 and 16.
        const Bytes jpeg = Encoded(picture, kZGImageFileJPEG, 0.8, high);
        ASSERT_GT(jpeg.size(), 20u);
        EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 11), std::string("JFIF\0", 5));
        EXPECT_EQ(jpeg[13], 1);
        EXPECT_EQ(jpeg[14] << 8 | jpeg[15], high ? 144 : 72);
        EXPECT_EQ(jpeg[16] << 8 | jpeg[17], high ? 144 : 72);

        // PNG: a pHYs chunk in pixels per metre only for the high resolution.
        const Bytes png = Encoded(picture, kZGImageFilePNG, 0.8, high);
        const std::string text(png.begin(), png.end());
        const size_t phys = text.find("pHYs");
        if (high) {
            ASSERT_NE(phys, std::string::npos);
            EXPECT_EQ(BigEndian32(png, phys + 4), 5669u);
            EXPECT_EQ(BigEndian32(png, phys + 8), 5669u);
            EXPECT_EQ(png[phys + 12], 1);
        } else {
            EXPECT_EQ(phys, std::string::npos);
        }

        // TIFF (little-endian, as libtiff writes on this processor): the X and Y resolution
        // tags point to rationals.
        const Bytes tiff = Encoded(picture, kZGImageFileTIFF, 0.8, high);
        ASSERT_EQ(tiff[0], 'I');
        auto le16 = [&](size_t at) { return uint32_t(tiff[at] | tiff[at + 1] << 8); };
        auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
        const uint32_t ifd = le32(4);
        std::vector<double> resolutions;
        uint32_t unit = 0;
        for (uint32_t i = 0; i < le16(ifd); ++i) {
            const size_t entry = ifd + 2 + size_t(i) * 12;
            const uint32_t tag = le16(entry);
            if (tag == 282 || tag == 283) {
                const uint32_t at = le32(entry + 8);
                resolutions.push_back(double(le32(at)) / le32(at + 4));
            }
            if (tag == 296) unit = le16(entry + 8);
        }
        EXPECT_EQ(resolutions, (std::vector<double>{high ? 144.0 : 72.0, high ? 144.0 : 72.0}));
        EXPECT_EQ(unit, 2u);
    }
}

TEST(ImageFile, LimitsJpegQualityToOneToHundred) {
    struct Case {
        double quality;
        int expected;
    };
    const Case cases[] = {{-1, 1},     {0, 1},     {0.004, 1}, {0.0151, 2}, {0.5, 50},
                          {0.994, 99}, {1.0, 100}, {1.5, 100}, {NAN, 1},    {INFINITY, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZGImageFile::JpegQuality(c.quality), c.expected) << c.quality;
    }
    // A quality above 1 writes what 1 writes; a low one writes a smaller file.
    const ZGImagePixels picture = MakePicture(32, 32, false, false);
    const Bytes best = Encoded(picture, kZGImageFileJPEG, 1.0, false);
    EXPECT_EQ(Encoded(picture, kZGImageFileJPEG, 1.5, false), best);
    EXPECT_LT(Encoded(picture, kZGImageFileJPEG, 0.1, false).size(), best.size());
    // PNG does not use the quality.
    EXPECT_EQ(Encoded(picture, kZGImageFilePNG, 0.1, false),
              Encoded(picture, kZGImageFilePNG, 1.0, false));
}

TEST(ImageFile, RefusesUnknownFormatsAndMalformedPictures) {
    const ZGImagePixels picture = MakePicture(4, 4, false, false);
    ZGImagePixels shortPixels = picture;
    shortPixels.pixels.pop_back();
    ZGImagePixels narrowRows = picture;
    narrowRows.rowBytes = 15;
    struct Case {
        const char* name;
        const ZGImagePixels* image;
        ZGImageFileFormat format;
    };
    const ZGImagePixels empty;
    const Case cases[] = {{"format 0", &picture, 0},
                          {"format 4", &picture, 4},
                          {"empty picture", &empty, kZGImageFilePNG},
                          {"pixels too short", &shortPixels, kZGImageFileTIFF},
                          {"rows too narrow", &narrowRows, kZGImageFileJPEG}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = {1, 2, 3};
        EXPECT_FALSE(ZGImageFile::Encode(*c.image, c.format, 1, false, &bytes));
        EXPECT_TRUE(bytes.empty());
        EXPECT_FALSE(ZGImageFile::WriteToPath(folder / "out", *c.image, c.format, 1, false));
        EXPECT_FALSE(std::filesystem::exists(folder / "out"));
    }
}

TEST(ImageFile, ReplacesAnExistingFileAndKeepsItWhenNothingCanBeWritten) {
    TempFolder folder;
    const std::string path = folder / "picture.png";
    WriteBytes(path, {'o', 'l', 'd'});
    EXPECT_FALSE(ZGImageFile::WriteToPath(path, ZGImagePixels(), kZGImageFilePNG, 1, false));
    EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd'}));
    const ZGImagePixels picture = MakePicture(5, 5, false, false);
    ASSERT_TRUE(ZGImageFile::WriteToPath(path, picture, kZGImageFilePNG, 1, false));
    EXPECT_EQ(ReadBytes(path), Encoded(picture, kZGImageFilePNG, 1, false));
    // No new file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / ""),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ImageFile, WritesThroughToTheDiskUnlessAskedNotTo) {
    struct Case {
        ZKFileReplaceSync sync;
        int syncs;
    };
    const Case cases[] = {{ZKFileReplaceSync::kWriteThrough, 1},
                          {ZKFileReplaceSync::kNoWriteThrough, 0}};
    SyncCounter syncs;
    const ZGImagePixels picture = MakePicture(5, 5, false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syncs);
        TempFolder folder;
        const std::string path = folder / "picture.jpg";
        WriteBytes(path, {'o', 'l', 'd'});
        syncs.Reset();
        ASSERT_TRUE(ZGImageFile::WriteToPath(path, picture, kZGImageFileJPEG, 0.8, false, c.sync));
        EXPECT_EQ(syncs.Syncs(), c.syncs);
        EXPECT_EQ(ReadBytes(path), Encoded(picture, kZGImageFileJPEG, 0.8, false));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / ""),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(ImageFile, ReadsTheRasterFormatsOfTheSystemLoadersByTheirContentNotTheirName) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<Rgba> expected;  // top row first
        bool hasAlpha;
    };
    const Case cases[] = {
        {"picture.png", SmallGif(false, false), {kRed, kGreen, kBlue, kWhite}, true},
        {"picture.gif", SmallGif(true, false), {kRed, kGreen, kBlue, {0, 0, 0, 0}}, true},
        {"animation.gif", SmallGif(false, true), {kRed, kGreen, kBlue, kWhite}, true},
        {"picture.jpg", SmallBmp(), {kRed, kGreen, kBlue, kWhite}, false},
        {"picture.ico", SmallIco(), {kRed, kGreen, kBlue, kWhite}, true},
        {"icon.tiff", SmallIco(), {kRed, kGreen, kBlue, kWhite}, true},
        {"picture.ppm", SmallPpm(), {kRed, kGreen, kBlue, kWhite}, false},
        {"picture.xpm", SmallXpm(), {kRed, kGreen, kBlue, kWhite}, false},
        {"decoys.xpm", SmallXpmWithDecoys(), {kRed, kGreen, kBlue, kWhite}, false},
        {"picture.xbm", SmallXbm(), {kBlack, kWhite, kWhite, kBlack}, false},
        {"picture.tga", SmallTga(), {kRed, kGreen, kBlue, kWhite}, false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / c.name, c.bytes);
        for (bool little : {false, true}) {
            ZGImagePixels read;
            read.littleEndian = little;
            ASSERT_TRUE(ZGImageFile::ReadFromPath(folder / c.name, &read));
            ASSERT_EQ(read.width, 2u);
            ASSERT_EQ(read.height, 2u);
            EXPECT_EQ(read.hasAlpha, c.hasAlpha);
            const std::vector<Rgba> pixels = {PixelAt(read, 0, 0), PixelAt(read, 1, 0),
                                              PixelAt(read, 0, 1), PixelAt(read, 1, 1)};
            EXPECT_EQ(pixels, c.expected);
        }
    }
}

// A block as QuickTime atoms and Apple icons hold them: a tag of 4 letters and a big-endian
// length that counts those 8 bytes, the tag first or the length first, then the body.
Bytes Tagged(const char* tag, const Bytes& body, bool tagFirst) {
    Bytes tagged;
    if (!tagFirst) AppendBigEndian32(&tagged, uint32_t(body.size() + 8));
    tagged.insert(tagged.end(), tag, tag + 4);
    if (tagFirst) AppendBigEndian32(&tagged, uint32_t(body.size() + 8));
    tagged.insert(tagged.end(), body.begin(), body.end());
    return tagged;
}

TEST(ImageFile, RefusesSvgWhateverItsNameOrContainer) {
    // A drawing may name other files and render for as long as it asks; it is read as no picture
    // at all, under its own name as under a raster format's, and inside the containers whose
    // loaders would hand their content to whatever loader guesses it.
    const Bytes svg = SmallSvg();
    const std::string bareText =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"/>";
    const Bytes bare(bareText.begin(), bareText.end());
    const Bytes quickTime = Tagged("idat", svg, false);
    const Bytes appleIcon = Tagged("icns", Tagged("ic08", svg, true), true);
    struct Case {
        const char* name;
        const Bytes& bytes;
    };
    const Case cases[] = {{"drawing.svg", svg},       {"drawing.png", svg},
                          {"drawing.gif", svg},       {"bare.svg", bare},
                          {"bare.png", bare},         {"drawing.qtif", quickTime},
                          {"drawing.icns", appleIcon}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / c.name, c.bytes);
        for (bool little : {false, true}) {
            ZGImagePixels read = MakePicture(2, 2, little, false);
            EXPECT_FALSE(ZGImageFile::ReadFromPath(folder / c.name, &read));
            EXPECT_TRUE(read.IsEmpty());
            EXPECT_TRUE(read.pixels.empty());
        }
    }
}

TEST(ImageFile, ConvertsCmykJpegToRgb) {
    // 16 × 8 CMYK as Adobe applications store it (components inverted): the left half without
    // ink, the right half full cyan.
    const Bytes cmyk = ReadBytes("tests/data/cmyk.jpg");
    ASSERT_FALSE(cmyk.empty());
    ZGImagePixels read;
    read.littleEndian = true;
    ASSERT_TRUE(ZGImageFile::ReadFromMemory(cmyk.data(), cmyk.size(), &read));
    ASSERT_EQ(read.width, 16u);
    ASSERT_EQ(read.height, 8u);
    EXPECT_FALSE(read.hasAlpha);
    auto near = [](Rgba a, Rgba b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3 &&
               a.a == b.a;
    };
    for (uint32_t y = 0; y < 8; y += 7) {
        EXPECT_PRED2(near, PixelAt(read, 1, y), kWhite);
        EXPECT_PRED2(near, PixelAt(read, 14, y), (Rgba{0, 255, 255, 255}));
    }
}

TEST(ImageFile, RefusesCorruptTruncatedAndOversizeFiles) {
    const ZGImagePixels picture = MakePicture(40, 30, false, false);
    const Bytes png = Encoded(picture, kZGImageFilePNG, 1, false);
    const Bytes jpeg = Encoded(picture, kZGImageFileJPEG, 0.9, false);
    const Bytes tiff = Encoded(picture, kZGImageFileTIFF, 1, false);
    auto cut = [](const Bytes& b, size_t keep) { return Bytes(b.begin(), b.begin() + keep); };
    Bytes pngBadData = png;
    pngBadData[pngBadData.size() - 30] ^= 0x5A;
    Bytes gifHuge = SmallGif(false, false);
    gifHuge[6] = gifHuge[8] = gifHuge[7] = gifHuge[9] = 0x7F;  // 32639 × 32639 screen
    gifHuge[30] = gifHuge[32] = gifHuge[31] = gifHuge[33] = 0x7F;
    Bytes bmpHuge = SmallBmp();
    bmpHuge[18] = bmpHuge[22] = 0x10, bmpHuge[19] = bmpHuge[23] = 0x27;  // 10000 × 10000
    Bytes bmpHugeInfo = SmallBmp();
    bmpHugeInfo[17] = 0xFF;  // an info header of 4 GB
    struct Case {
        const char* name;
        Bytes bytes;
        uint64_t maxPixels;
    };
    const Case cases[] = {
        {"bmp declaring a 4 GB info header", bmpHugeInfo, kZGImageMaxPixels},
        {"unknown bytes",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         kZGImageMaxPixels},
        {"png signature only", cut(png, 8), kZGImageMaxPixels},
        {"png truncated", cut(png, png.size() / 2), kZGImageMaxPixels},
        {"png corrupt data", pngBadData, kZGImageMaxPixels},
        {"png declaring 30000 × 30000", PngHeaderOnly(30000, 30000), kZGImageMaxPixels},
        {"png declaring 40000 × 1", PngHeaderOnly(40000, 1), kZGImageMaxPixels},
        {"png above the caller's limit", png, 40 * 30 - 1},
        {"jpeg truncated", cut(jpeg, jpeg.size() / 2), kZGImageMaxPixels},
        {"jpeg header only", cut(jpeg, 20), kZGImageMaxPixels},
        {"jpeg above the caller's limit", jpeg, 100},
        {"tiff truncated", cut(tiff, tiff.size() / 2), kZGImageMaxPixels},
        {"tiff header only", cut(tiff, 8), kZGImageMaxPixels},
        {"tiff above the caller's limit", tiff, 100},
        {"gif truncated", cut(SmallGif(false, false), 20), kZGImageMaxPixels},
        {"gif declaring 32639 × 32639", gifHuge, kZGImageMaxPixels},
        {"gif above the caller's limit", SmallGif(false, false), 3},
        {"bmp declaring 10000 × 10000", bmpHuge, 1000},
        {"bmp truncated", cut(SmallBmp(), 40), kZGImageMaxPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool little : {false, true}) {
            ZGImagePixels read = MakePicture(2, 2, little, false);
            EXPECT_FALSE(
                ZGImageFile::ReadFromMemory(c.bytes.data(), c.bytes.size(), &read, c.maxPixels));
            EXPECT_TRUE(read.IsEmpty());
            EXPECT_TRUE(read.pixels.empty());
            EXPECT_EQ(read.littleEndian, little);
        }
    }
    // The same pictures within the limits are read.
    ZGImagePixels read;
    EXPECT_TRUE(ZGImageFile::ReadFromMemory(png.data(), png.size(), &read, 40 * 30));
    EXPECT_TRUE(ZGImageFile::ReadFromMemory(jpeg.data(), jpeg.size(), &read));
    EXPECT_TRUE(ZGImageFile::ReadFromMemory(tiff.data(), tiff.size(), &read));
}

std::atomic<size_t> sLargestAllocation{0};

#if defined(__SANITIZE_ADDRESS__)
void NoteAllocation(const volatile void*, size_t size) {
    size_t seen = sLargestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !sLargestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void NoteFree(const volatile void*) {}
#endif

TEST(ImageFile, TakesNoMemoryThatHeadersDeclareOutsideTheFileOrBeyondTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
    static const bool hooked =
        __sanitizer_install_malloc_and_free_hooks(&NoteAllocation, &NoteFree) != 0;
    ASSERT_TRUE(hooked);
#else
    GTEST_SKIP() << "the allocations are seen through the address sanitizer's hooks";
#endif
    // An icon's directory entry's bitmap offset (at 18) and its bitmap's palette colour count (at
    // 54), and a BMP's palette colour count (at 46), each making the loader allocate gigabytes
    // before the picture's size is known; and an animated cursor, whose frames go to an icon
    // loader that no check here reaches.
    auto withWord = [](size_t at, uint32_t v) {
        Bytes ico = SmallIco();
        for (int i = 0; i < 4; ++i) ico[at + i] = uint8_t(v >> (8 * i));
        return ico;
    };
    const Bytes farBitmap = withWord(18, 0x66670000);
    Bytes animation = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h',
                       36,  0,   0,   0,   36, 0, 0, 0, 1,   0,   0,   0,   1,   0,   0,   0};
    animation.resize(animation.size() + 16, 0);                    // sizes, depth and planes unused
    animation.insert(animation.end(), {10, 0, 0, 0, 1, 0, 0, 0});  // rate; frames are icons
    animation.insert(animation.end(), {'i', 'c', 'o', 'n', uint8_t(farBitmap.size()), 0, 0, 0});
    animation.insert(animation.end(), farBitmap.begin(), farBitmap.end());
    animation[4] = uint8_t(animation.size() - 8);
    // The loader takes the count as a signed number, so that one above 2^31 passes its own
    // check against the depth.
    Bytes bmpPalette = SmallBmp();
    bmpPalette[28] = 8;  // colour-mapped pixels, which the loader reads the palette for
    bmpPalette[46] = bmpPalette[47] = bmpPalette[48] = 0xFF, bmpPalette[49] = 0xBF;
    // The loaders that read the whole file before they tell its size: an XPM of 30000 × 30000
    // pixels in 75 bytes, one of 10^8 colours, and an XBM of 30000 × 30000 bits.
    auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"xpm of 30000 x 30000",
         text("/* XPM */\nstatic char * xpm[] = {\n\"30000 30000 1 1\",\n\"a c #000000\",\n"
              "\"a\"\n};\n")},
        {"xpm of 10^8 colours", text("/* XPM */\n{\"4 4 100000000 1\"}\n")},
        {"xbm of 30000 x 30000", text("#define a_width 30000\n#define a_height 30000\n"
                                      "static unsigned char a_bits[] = {\n0x00 };\n")},
        {"icon bitmap at 1.6 GB", farBitmap},
        {"icon palette of 2^28 colours", withWord(54, 0x10000000)},
        {"bmp palette of 0xBFFFFFFF colours", bmpPalette},
        {"animated cursor", animation},
    };
    constexpr size_t kFewMegabytes = 16u << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZGImagePixels read;
        sLargestAllocation = 0;
        EXPECT_FALSE(ZGImageFile::ReadFromMemory(c.bytes.data(), c.bytes.size(), &read));
        EXPECT_LT(sLargestAllocation.load(), kFewMegabytes);
        EXPECT_TRUE(read.IsEmpty());
    }
}

TEST(ImageFile, OpensOnlyRegularFiles) {
    TempFolder folder;
    const std::string fifo = folder / "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string png = folder / "picture.png";
    ASSERT_TRUE(
        ZGImageFile::WriteToPath(png, MakePicture(3, 3, false, false), kZGImageFilePNG, 1, false));
    std::filesystem::create_symlink(png, folder / "link.png");
    struct Case {
        std::string path;
        bool read;
    };
    const Case cases[] = {{fifo, false}, {folder / "", false}, {folder / "missing.png", false},
                          {"", false},   {"/dev/null", false}, {folder / "link.png", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ZGImagePixels read;
        // A FIFO without a writer would block an ordinary open for ever.
        EXPECT_EQ(ZGImageFile::ReadFromPath(ZKFilePath(c.path), &read), c.read);
        EXPECT_EQ(read.IsEmpty(), !c.read);
    }
}

}  // namespace

namespace {

void AppendLittleEndian(Bytes* b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// A PNG of 8-bit straight RGBA pixels, top row first, its data stored without compression.
Bytes PngRgba(uint32_t width, uint32_t height, const std::vector<Rgba>& pixels) {
    Bytes png = PngHeaderOnly(width, height);
    Bytes raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba& c = pixels[y * width + x];
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    // A zlib stream of one stored block, then the Adler-32 of the raw bytes.
    Bytes data = {0x78, 0x01, 0x01};
    AppendLittleEndian(&data, uint32_t(raw.size()), 2);
    AppendLittleEndian(&data, uint32_t(~raw.size()), 2);
    data.insert(data.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    AppendBigEndian32(&data, b << 16 | a);
    AppendPngChunk(&png, "IDAT", data);
    AppendPngChunk(&png, "IEND", {});
    return png;
}

// A little-endian TIFF of one strip of uncompressed 8-bit RGB pixels (RGBA with alpha, its kind
// of extra sample given, 0 naming none), stored in the given orientation: rows as given, or
// reversed for the orientations that start at the bottom, so that every file shows the same
// picture.
Bytes TiffRgb(uint32_t width, uint32_t height, const std::vector<Rgba>& pixels,
              uint16_t orientation, bool alpha, uint16_t extraSample = 2) {
    const uint32_t samples = alpha ? 4 : 3;
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    constexpr uint32_t kEntries = 12;
    const uint32_t bitsAt = 8 + 2 + kEntries * 12 + 4;
    const uint32_t pixelsAt = bitsAt + 2 * samples;
    const uint32_t byteCount = width * height * samples;
    const Entry entries[kEntries] = {
        {256, kLong, 1, width},        {257, kLong, 1, height},   {258, kShort, samples, bitsAt},
        {259, kShort, 1, 1},           {262, kShort, 1, 2},       {273, kLong, 1, pixelsAt},
        {274, kShort, 1, orientation}, {277, kShort, 1, samples}, {278, kLong, 1, height},
        {279, kLong, 1, byteCount},    {284, kShort, 1, 1},       {338, kShort, 1, extraSample},
    };
    Bytes tiff = {'I', 'I', 42, 0};
    AppendLittleEndian(&tiff, 8, 4);
    const uint32_t count = alpha && extraSample != 0 ? kEntries : kEntries - 1;
    AppendLittleEndian(&tiff, count, 2);
    for (uint32_t i = 0; i < count; ++i) {
        AppendLittleEndian(&tiff, entries[i].tag, 2);
        AppendLittleEndian(&tiff, entries[i].type, 2);
        AppendLittleEndian(&tiff, entries[i].count, 4);
        AppendLittleEndian(&tiff, entries[i].value, 4);
    }
    tiff.resize(bitsAt, 0);  // the next-IFD offset 0, and the room of the missing entry
    for (uint32_t s = 0; s < samples; ++s) AppendLittleEndian(&tiff, 8, 2);
    const bool bottomFirst = orientation == 4;
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t y = bottomFirst ? height - 1 - row : row;
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba& c = pixels[y * width + x];
            tiff.insert(tiff.end(), {c.r, c.g, c.b});
            if (alpha) tiff.push_back(c.a);
        }
    }
    return tiff;
}

// The colours multiplied by alpha, as the readers give them.
Rgba Premultiplied(Rgba c) {
    const auto times = [&c](uint8_t v) { return uint8_t((v * c.a + 127) / 255); };
    return Rgba{times(c.r), times(c.g), times(c.b), c.a};
}

const std::vector<Rgba> kStraightPixels = {
    {200, 100, 50, 128}, {255, 255, 255, 0}, {10, 20, 30, 255},
    {255, 128, 1, 1},    {0, 90, 255, 254},  {77, 66, 55, 40},
};

// The picture the bytes hold, read in the given byte order; empty when they do not read.
ZGImagePixels ReadIn(const Bytes& bytes, bool little) {
    ZGImagePixels read;
    read.littleEndian = little;
    ZGImageFile::ReadFromMemory(bytes.data(), bytes.size(), &read);
    return read;
}

// The largest difference of a component between the picture and pixels given in rows of its
// width, top row first.
int MaxDifference(const ZGImagePixels& read, const std::vector<Rgba>& pixels) {
    int worst = 0;
    for (uint32_t i = 0; i < pixels.size(); ++i) {
        const Rgba p = PixelAt(read, i % read.width, i / read.width);
        const Rgba& q = pixels[i];
        for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a})
            worst = std::max(worst, std::abs(d));
    }
    return worst;
}

TEST(ImageFile, MultipliesColoursByAlphaInBothByteOrders) {
    std::vector<Rgba> premultiplied;
    for (const Rgba& c : kStraightPixels) premultiplied.push_back(Premultiplied(c));
    struct Case {
        const char* name;
        Bytes bytes;
        int tolerance;  // libtiff rounds through its own tables
    };
    const Case cases[] = {
        {"png", PngRgba(3, 2, kStraightPixels), 0},
        {"tiff", TiffRgb(3, 2, kStraightPixels, 1, true), 1},
    };
    for (const Case& c : cases) {
        for (bool little : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " little " << little);
            const ZGImagePixels read = ReadIn(c.bytes, little);
            ASSERT_EQ(read.width, 3u);
            ASSERT_EQ(read.height, 2u);
            EXPECT_TRUE(read.hasAlpha);
            EXPECT_LE(MaxDifference(read, premultiplied), c.tolerance);
        }
    }
}

TEST(ImageFile, HoldsTheColoursOfAssociatedAlphaTiffToTheirAlpha) {
    // Stored as associated alpha, so each colour is taken as already multiplied; those above
    // their alpha cannot be, and read as the alpha.
    const std::vector<Rgba> stored = {{200, 100, 50, 128}, {255, 255, 255, 0}, {10, 20, 30, 255}};
    const std::vector<Rgba> held = {{128, 100, 50, 128}, {0, 0, 0, 0}, {10, 20, 30, 255}};
    struct Case {
        const char* name;
        uint16_t extraSample;
    };
    for (const Case& c : {Case{"associated", 1}, Case{"fourth sample named nothing", 0}}) {
        for (bool little : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " little " << little);
            const ZGImagePixels read =
                ReadIn(TiffRgb(3, 1, stored, 1, true, c.extraSample), little);
            ASSERT_EQ(read.width, 3u);
            EXPECT_TRUE(read.hasAlpha);
            EXPECT_EQ(MaxDifference(read, held), 0);
        }
    }
}

TEST(ImageFile, ReadsTiffOfEveryOrientationAsTheSamePicture) {
    std::vector<Rgba> pixels;
    for (uint32_t i = 0; i < 5 * 3; ++i) {
        pixels.push_back(Rgba{uint8_t(i * 17), uint8_t(250 - i), uint8_t(i * i), 255});
    }
    for (bool little : {false, true}) {
        for (uint16_t orientation : {1, 4}) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << orientation << " little " << little);
            const ZGImagePixels read = ReadIn(TiffRgb(5, 3, pixels, orientation, false), little);
            ASSERT_EQ(read.width, 5u);
            ASSERT_EQ(read.height, 3u);
            EXPECT_FALSE(read.hasAlpha);
            EXPECT_EQ(MaxDifference(read, pixels), 0);
        }
    }
}

TEST(ImageFile, ReadsIntoAnImageHoldingAnotherPictureAsIntoAnEmptyOne) {
    const ZGImagePixels picture = MakePicture(13, 7, true, false);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"png", Encoded(picture, kZGImageFilePNG, 1, false)},
        {"png with alpha", PngRgba(3, 2, kStraightPixels)},
        {"jpeg", Encoded(picture, kZGImageFileJPEG, 0.9, false)},
        {"tiff", Encoded(picture, kZGImageFileTIFF, 1, false)},
        {"gif", SmallGif(true, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool little : {false, true}) {
            const ZGImagePixels fresh = ReadIn(c.bytes, little);
            ASSERT_FALSE(fresh.IsEmpty());
            for (uint32_t side : {1u, 40u}) {
                ZGImagePixels reused = MakePicture(side, side, little, false);
                ASSERT_TRUE(ZGImageFile::ReadFromMemory(c.bytes.data(), c.bytes.size(), &reused));
                EXPECT_EQ(reused.width, fresh.width);
                EXPECT_EQ(reused.height, fresh.height);
                EXPECT_EQ(reused.rowBytes, fresh.rowBytes);
                EXPECT_EQ(reused.hasAlpha, fresh.hasAlpha);
                EXPECT_EQ(reused.pixels, fresh.pixels);
            }
        }
    }
}

// A PNG picture by the samples its file stores (palette indexes, grey, grey and alpha, RGB or
// RGBA at its bit depth, rows top first) and the straight colours it must read as: the high byte
// of a 16-bit sample, a smaller depth spread over 0…255, no gamma applied.
struct PngShape {
    const char* name = "";
    int colorType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    std::vector<uint16_t> samples{};
    std::vector<Rgba> expected{};
    uint32_t width = 0;  // 0: one row of the expected pixels
    bool interlaced = false;
    bool linearGamma = false;             // a gAMA chunk of 1.0
    std::vector<Rgba> palette{};          // a tRNS chunk too when any alpha is below 255
    std::vector<uint16_t> transparent{};  // the tRNS colour of grey (1 sample) or RGB (3 samples)
};

int ChannelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
    }
}

// The file that libpng's writer makes of the shape.
Bytes WritePng(const PngShape& s) {
    const uint32_t width = s.width != 0 ? s.width : uint32_t(s.expected.size());
    // volatile: libpng's error path returns through longjmp, after which a register copy is lost.
    const volatile uint32_t height = uint32_t(s.expected.size()) / width;
    const size_t perRow = size_t(width) * ChannelsOf(s.colorType);
    std::vector<Bytes> rows(height);
    for (uint32_t y = 0; y < height; ++y) {
        for (size_t i = 0; i < perRow; ++i) {
            const uint16_t v = s.samples.at(y * perRow + i);
            if (s.bitDepth == 16) rows[y].push_back(uint8_t(v >> 8));
            rows[y].push_back(uint8_t(v));
        }
    }
    std::vector<png_bytep> rowPointers;
    for (Bytes& row : rows) rowPointers.push_back(row.data());
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (const Rgba& c : s.palette) {
        colours.push_back(png_color{c.r, c.g, c.b});
        alphas.push_back(c.a);
    }
    while (!alphas.empty() && alphas.back() == 255) alphas.pop_back();
    png_color_16 transparent{};
    if (s.transparent.size() == 1) transparent.gray = s.transparent[0];
    if (s.transparent.size() == 3) {
        transparent.red = s.transparent[0];
        transparent.green = s.transparent[1];
        transparent.blue = s.transparent[2];
    }

    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng cannot write " << s.name;
        return Bytes();
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), int(colours.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    if (!s.transparent.empty()) png_set_tRNS(png, info, nullptr, 0, &transparent);
    if (s.linearGamma) png_set_gAMA_fixed(png, info, PNG_FP_1);
    png_write_info(png, info);
    if (s.bitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

Rgba Grey(uint8_t v, uint8_t a = 255) {
    return Rgba{v, v, v, a};
}

// 9 × 9 pixels, so that every pass of the interlacing holds some: 16-bit RGBA samples whose low
// bytes differ from their high ones.
PngShape Interlaced16BitRgba() {
    PngShape s{.name = "interlaced 16-bit RGBA",
               .colorType = PNG_COLOR_TYPE_RGB_ALPHA,
               .bitDepth = 16,
               .width = 9,
               .interlaced = true};
    for (uint32_t i = 0; i < 81; ++i) {
        const Rgba c{uint8_t(i * 7), uint8_t(255 - i * 3), uint8_t(i * i), uint8_t(i * 29 + 1)};
        for (uint8_t v : {c.r, c.g, c.b, c.a}) s.samples.push_back(uint16_t(v << 8 | (v ^ 0xA5)));
        s.expected.push_back(c);
    }
    return s;
}

// 9 × 9 pixels of 1-bit grey, interlaced.
PngShape Interlaced1BitGrey() {
    PngShape s{.name = "interlaced 1-bit grey",
               .colorType = PNG_COLOR_TYPE_GRAY,
               .bitDepth = 1,
               .width = 9,
               .interlaced = true};
    for (uint32_t i = 0; i < 81; ++i) {
        const bool on = (i % 9 + 2 * (i / 9)) % 3 == 0;
        s.samples.push_back(on ? 1 : 0);
        s.expected.push_back(Grey(on ? 255 : 0));
    }
    return s;
}

TEST(ImageFile, ReadsPngOfEveryColourTypeAndDepthAsStoredWithoutGamma) {
    const Rgba kOrange{250, 128, 5, 255};
    const Rgba kTeal{0, 128, 128, 255};
    const std::vector<PngShape> shapes = {
        {.name = "16-bit RGB",
         .colorType = PNG_COLOR_TYPE_RGB,
         .bitDepth = 16,
         .samples = {0x8080, 0x1234, 0xFF00, 0x00FF, 0xFFFF, 0x7FFF},
         .expected = {{128, 18, 255, 255}, {0, 255, 127, 255}}},
        {.name = "16-bit grey",
         .colorType = PNG_COLOR_TYPE_GRAY,
         .bitDepth = 16,
         .samples = {0x8080, 0x1234, 0x00FF, 0xFFFF},
         .expected = {Grey(128), Grey(18), Grey(0), Grey(255)}},
        {.name = "16-bit RGBA",
         .colorType = PNG_COLOR_TYPE_RGB_ALPHA,
         .bitDepth = 16,
         .samples = {0x8080, 0x1234, 0xFF00, 0x8000, 0x4321, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF,
                     0xFFFF, 0x00FF},
         .expected = {{128, 18, 255, 128}, {67, 255, 0, 255}, {255, 255, 255, 0}}},
        {.name = "16-bit grey and alpha",
         .colorType = PNG_COLOR_TYPE_GRAY_ALPHA,
         .bitDepth = 16,
         .samples = {0x8080, 0x80FF, 0x1234, 0xFFFF},
         .expected = {Grey(128, 128), Grey(18)}},
        {.name = "16-bit grey with tRNS",
         .colorType = PNG_COLOR_TYPE_GRAY,
         .bitDepth = 16,
         .samples = {0x1234, 0x12FF},
         .expected = {Grey(18, 0), Grey(18)},
         .transparent = {0x1234}},
        {.name = "16-bit RGB with tRNS",
         .colorType = PNG_COLOR_TYPE_RGB,
         .bitDepth = 16,
         .samples = {0x1234, 0x5678, 0x9ABC, 0x1234, 0x5678, 0x9ABD},
         .expected = {{18, 86, 154, 0}, {18, 86, 154, 255}},
         .transparent = {0x1234, 0x5678, 0x9ABC}},
        {.name = "8-bit RGB with gAMA 1.0",
         .colorType = PNG_COLOR_TYPE_RGB,
         .bitDepth = 8,
         .samples = {128, 64, 200, 1, 2, 3},
         .expected = {{128, 64, 200, 255}, {1, 2, 3, 255}},
         .linearGamma = true},
        {.name = "8-bit grey with gAMA 1.0",
         .colorType = PNG_COLOR_TYPE_GRAY,
         .bitDepth = 8,
         .samples = {128, 7},
         .expected = {Grey(128), Grey(7)},
         .linearGamma = true},
        {.name = "8-bit palette with gAMA 1.0",
         .colorType = PNG_COLOR_TYPE_PALETTE,
         .bitDepth = 8,
         .samples = {1, 0},
         .expected = {kTeal, kOrange},
         .linearGamma = true,
         .palette = {kOrange, kTeal}},
        {.name = "1-bit grey",
         .colorType = PNG_COLOR_TYPE_GRAY,
         .bitDepth = 1,
         .samples = {1, 0, 1, 1, 0, 0, 1, 0, 1},
         .expected = {Grey(255), Grey(0), Grey(255), Grey(255), Grey(0), Grey(0), Grey(255),
                      Grey(0), Grey(255)}},
        {.name = "2-bit grey",
         .colorType = PNG_COLOR_TYPE_GRAY,
         .bitDepth = 2,
         .samples = {0, 1, 2, 3},
         .expected = {Grey(0), Grey(85), Grey(170), Grey(255)}},
        {.name = "4-bit grey",
         .colorType = PNG_COLOR_TYPE_GRAY,
         .bitDepth = 4,
         .samples = {0, 7, 15},
         .expected = {Grey(0), Grey(119), Grey(255)}},
        {.name = "8-bit grey with tRNS",
         .colorType = PNG_COLOR_TYPE_GRAY,
         .bitDepth = 8,
         .samples = {50, 51},
         .expected = {Grey(50, 0), Grey(51)},
         .transparent = {50}},
        {.name = "8-bit grey and alpha",
         .colorType = PNG_COLOR_TYPE_GRAY_ALPHA,
         .bitDepth = 8,
         .samples = {100, 128, 200, 0},
         .expected = {Grey(100, 128), Grey(200, 0)}},
        {.name = "1-bit palette",
         .colorType = PNG_COLOR_TYPE_PALETTE,
         .bitDepth = 1,
         .samples = {0, 1, 1, 0, 1, 0, 0, 1, 1},
         .expected = {kOrange, kTeal, kTeal, kOrange, kTeal, kOrange, kOrange, kTeal, kTeal},
         .palette = {kOrange, kTeal}},
        {.name = "2-bit palette",
         .colorType = PNG_COLOR_TYPE_PALETTE,
         .bitDepth = 2,
         .samples = {3, 2, 1, 0},
         .expected = {kWhite, kBlue, kTeal, kOrange},
         .palette = {kOrange, kTeal, kBlue, kWhite}},
        {.name = "4-bit palette with a short tRNS",
         .colorType = PNG_COLOR_TYPE_PALETTE,
         .bitDepth = 4,
         .samples = {0, 1, 2, 2},
         .expected = {{250, 128, 5, 0}, {0, 128, 128, 128}, kBlue, kBlue},
         .palette = {{250, 128, 5, 0}, {0, 128, 128, 128}, kBlue}},
        {.name = "8-bit palette with tRNS",
         .colorType = PNG_COLOR_TYPE_PALETTE,
         .bitDepth = 8,
         .samples = {2, 0, 1},
         .expected = {{10, 20, 30, 40}, kOrange, {255, 255, 0, 1}},
         .palette = {kOrange, {255, 255, 0, 1}, {10, 20, 30, 40}}},
        {.name = "8-bit RGB with tRNS",
         .colorType = PNG_COLOR_TYPE_RGB,
         .bitDepth = 8,
         .samples = {1, 2, 3, 1, 2, 4},
         .expected = {{1, 2, 3, 0}, {1, 2, 4, 255}},
         .transparent = {1, 2, 3}},
        {.name = "8-bit RGBA",
         .colorType = PNG_COLOR_TYPE_RGB_ALPHA,
         .bitDepth = 8,
         .samples = {200, 100, 50, 128, 9, 8, 7, 255},
         .expected = {{200, 100, 50, 128}, {9, 8, 7, 255}}},
        Interlaced16BitRgba(),
        Interlaced1BitGrey(),
    };
    for (const PngShape& s : shapes) {
        SCOPED_TRACE(s.name);
        const Bytes png = WritePng(s);
        bool hasAlpha = (s.colorType & PNG_COLOR_MASK_ALPHA) != 0 || !s.transparent.empty();
        std::vector<Rgba> premultiplied;
        for (const Rgba& c : s.expected) {
            premultiplied.push_back(Premultiplied(c));
            if (s.colorType == PNG_COLOR_TYPE_PALETTE && c.a != 255) hasAlpha = true;
        }
        const uint32_t width = s.width != 0 ? s.width : uint32_t(s.expected.size());
        for (bool little : {false, true}) {
            SCOPED_TRACE(little ? "little-endian" : "big-endian");
            const ZGImagePixels read = ReadIn(png, little);
            ASSERT_EQ(read.width, width);
            ASSERT_EQ(read.height, s.expected.size() / width);
            EXPECT_EQ(read.hasAlpha, hasAlpha);
            std::vector<Rgba> pixels;
            for (uint32_t i = 0; i < s.expected.size(); ++i) {
                pixels.push_back(PixelAt(read, i % width, i / width));
            }
            EXPECT_EQ(pixels, premultiplied);
        }
    }
}

}  // namespace
