#include "graphics/images/ZGImageFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "graphics/images/ZGImageCodecs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKStatus.h"

namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
// Classic and big TIFF, in either byte order.
constexpr uint8_t kTiffSignatures[][4] = {
    {'I', 'I', 42, 0}, {'M', 'M', 0, 42}, {'I', 'I', 43, 0}, {'M', 'M', 0, 43}};

template <size_t N>
bool StartsWith(const uint8_t* data, size_t size, const uint8_t (&signature)[N]) {
    return size >= N && std::memcmp(data, signature, N) == 0;
}

bool IsTiff(const uint8_t* data, size_t size) {
    for (const auto& signature : kTiffSignatures) {
        if (StartsWith(data, size, signature)) return true;
    }
    return false;
}

// Where red, green, blue and alpha sit in a pixel of either byte order.
struct ChannelOffsets {
    int r, g, b, a;
};

ChannelOffsets OffsetsOf(bool littleEndian) {
    return littleEndian ? ChannelOffsets{2, 1, 0, 3} : ChannelOffsets{1, 2, 3, 0};
}

uint8_t Premultiply(unsigned int component, unsigned int alpha) {
    return static_cast<uint8_t>((component * alpha + 127) / 255);
}

// RGBA pixels already premultiplied (or opaque) turned into the image's order, as 32-bit words
// holding red in their low byte, which the compiler turns into wide moves.
static_assert(std::endian::native == std::endian::little);
uint32_t RgbaWordToBgra(uint32_t w) {
    return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
}
uint32_t RgbaWordToArgb(uint32_t w) {
    return (w << 8) | (w >> 24);
}

// Premultiplied colours never exceed their alpha; a file that stores its alpha associated can
// still say otherwise, and drawing such pixels would brighten what lies under them.
uint32_t HoldRgbaWordToAlpha(uint32_t w) {
    const uint32_t a = w >> 24;
    const uint32_t r = std::min(w & 0xFFu, a);
    const uint32_t g = std::min((w >> 8) & 0xFFu, a);
    const uint32_t b = std::min((w >> 16) & 0xFFu, a);
    return (a << 24) | (b << 16) | (g << 8) | r;
}

template <uint32_t (*Convert)(uint32_t)>
void ConvertWords(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i, p += 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        w = Convert(HoldRgbaWordToAlpha(w));
        std::memcpy(p, &w, 4);
    }
}

// Straight RGBA pixels into the image's order (offsets R, G, B, A), their colours multiplied by
// alpha where it is not 255.
template <int R, int G, int B, int A>
void PremultiplyRgbaInto(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint8_t a = p[3];
        uint8_t r = p[0], g = p[1], b = p[2];
        if (a != 255) {
            r = Premultiply(r, a);
            g = Premultiply(g, a);
            b = Premultiply(b, a);
        }
        p[R] = r;
        p[G] = g;
        p[B] = b;
        p[A] = a;
    }
}

// Straight pixels in the image's order (offsets R, G, B, A) multiplied by their alpha in place.
template <int R, int G, int B, int A>
void PremultiplyInPlace(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint8_t a = p[A];
        if (a == 255) continue;
        p[R] = Premultiply(p[R], a);
        p[G] = Premultiply(p[G], a);
        p[B] = Premultiply(p[B], a);
    }
}

// The whole regular file at the path, or false (nothing logged).
bool LoadRegularFile(const ZKFilePath& path, std::vector<uint8_t>* bytes) {
    char systemPath[kZKSystemPathBufferSize];
    if (!ZKFileUtils::GetAsSystemPath(systemPath, path, false)) return false;
    const int fd = ZKFileLinux::Open(systemPath, ZKFileLinux::kOpenReadRegular);
    if (fd < 0) return false;
    ZKFileLinuxInfo info;
    bool loaded = ZKFileLinux::GetInfo(fd, &info) && info.size <= kZGImageMaxFileBytes;
    if (loaded) {
        bytes->resize(info.size);
        loaded = ZKFileLinux::ReadAll(fd, bytes->data(), info.size);
    }
    ZKFileLinux::Close(fd);
    return loaded;
}

}  // namespace

bool ZGImageFile::ReadFromPath(const ZKFilePath& path, ZGImagePixels* image, uint64_t maxPixels) {
    ZGImageReduction whole;
    return ReadReducedFromPath(path, image, &whole, maxPixels);
}

bool ZGImageFile::ReadFromMemory(const void* data, size_t size, ZGImagePixels* image,
                                 uint64_t maxPixels) {
    ZGImageReduction whole;
    return ReadReducedFromMemory(data, size, image, &whole, maxPixels);
}

bool ZGImageFile::ReadReducedFromPath(const ZKFilePath& path, ZGImagePixels* image,
                                      ZGImageReduction* reduction, uint64_t maxPixels) {
    std::vector<uint8_t> bytes;
    if (!LoadRegularFile(path, &bytes)) {
        image->Clear();
        reduction->ClearTold();
        return false;
    }
    return ReadReducedFromMemory(bytes.data(), bytes.size(), image, reduction, maxPixels);
}

bool ZGImageFile::ReadReducedFromMemory(const void* data, size_t size, ZGImagePixels* image,
                                        ZGImageReduction* reduction, uint64_t maxPixels) {
    reduction->ClearTold();
    // The image's pixel memory is kept until the target begins, so that reading into the same
    // image again reuses it instead of touching new pages; any failure clears the image.
    if (data == nullptr || size == 0) {
        image->Clear();
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    ZGImageDecodeTarget target(image, maxPixels, reduction->least);
    bool read = false;
    if (StartsWith(bytes, size, kPngSignature)) {
        read = ZGImageDecodePNG(bytes, size, &target);
    } else if (StartsWith(bytes, size, kJpegSignature)) {
        read = ZGImageDecodeJPEG(bytes, size, &target);
    } else if (IsTiff(bytes, size)) {
        read = ZGImageDecodeTIFF(bytes, size, &target);
    } else {
        read = ZGImageDecodeOther(bytes, size, &target);
    }
    if (read) {
        reduction->pictureWidth = target.GetPictureWidth();
        reduction->pictureHeight = target.GetPictureHeight();
        reduction->factor = target.GetFactor();
    }
    return read;
}

bool ZGImageFile::Encode(const ZGImagePixels& image, ZGImageFileFormat format, double quality,
                         bool highResolution, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (image.IsEmpty() || image.rowBytes / 4 < image.width ||
        image.pixels.size() / image.rowBytes < image.height) {
        return false;
    }
    bool encoded = false;
    switch (format) {
        case kZGImageFileJPEG:
            encoded = ZGImageEncodeJPEG(image, JpegQuality(quality), highResolution, bytes);
            break;
        case kZGImageFilePNG:
            encoded = ZGImageEncodePNG(image, highResolution, bytes);
            break;
        case kZGImageFileTIFF:
            encoded = ZGImageEncodeTIFF(image, highResolution, bytes);
            break;
        default:
            break;
    }
    if (!encoded) bytes->clear();
    return encoded;
}

bool ZGImageFile::WriteToPath(const ZKFilePath& path, const ZGImagePixels& image,
                              ZGImageFileFormat format, double quality, bool highResolution,
                              ZKFileReplaceSync sync) {
    std::vector<uint8_t> bytes;
    if (path.IsEmpty() || !Encode(image, format, quality, highResolution, &bytes)) return false;
    ZKFile file(path, 0);
    if (file.CreateForReplace(sync) != kZKNoErr) return false;
    const int written = file.Write(bytes.data(), bytes.size());
    const int closed = file.Close();
    return written == kZKNoErr && closed == kZKNoErr;
}

int ZGImageFile::JpegQuality(double quality) {
    if (!(quality > 0)) return 1;
    const double percent = std::round(quality * 100);
    return percent < 1 ? 1 : percent > 100 ? 100 : static_cast<int>(percent);
}

ZGImageDecodeTarget::ZGImageDecodeTarget(ZGImagePixels* image, uint64_t maxPixels, double least)
    : fImage(image), fMaxPixels(maxPixels), fLeast(least) {}

ZGImageDecodeTarget::~ZGImageDecodeTarget() {
    if (!fFinished) fImage->Clear();
}

bool ZGImageDecodeTarget::Accepts(uint64_t width, uint64_t height) const {
    return width != 0 && height != 0 && width <= kZGImageMaxSide && height <= kZGImageMaxSide &&
           width * height <= fMaxPixels;
}

bool ZGImageDecodeTarget::Begin(uint64_t width, uint64_t height, bool hasAlpha) {
    return BeginReduced(width, height, 1, width, height, hasAlpha);
}

bool ZGImageDecodeTarget::BeginReduced(uint64_t pictureWidth, uint64_t pictureHeight,
                                       uint32_t factor, uint64_t width, uint64_t height,
                                       bool hasAlpha) {
    // The picture's own size is checked: a reduced read refuses what a whole one refuses.
    if (!Accepts(pictureWidth, pictureHeight) || factor == 0 ||
        width != (pictureWidth + factor - 1) / factor ||
        height != (pictureHeight + factor - 1) / factor) {
        return false;
    }
    fPictureWidth = static_cast<uint32_t>(pictureWidth);
    fPictureHeight = static_cast<uint32_t>(pictureHeight);
    fFactor = factor;
    fImage->width = static_cast<uint32_t>(width);
    fImage->height = static_cast<uint32_t>(height);
    fImage->rowBytes = fImage->width * 4;
    fImage->hasAlpha = hasAlpha;
    // Memory that the image already holds is reused as it is, without being cleared first:
    // every decoder writes all rows before it finishes.
    fImage->pixels.resize(static_cast<size_t>(fImage->rowBytes) * fImage->height);
    return true;
}

uint8_t* ZGImageDecodeTarget::Row(uint32_t y) {
    return fImage->pixels.data() + static_cast<size_t>(y) * fImage->rowBytes;
}

void ZGImageDecodeTarget::Finish(ZGImageRowLayout layout, bool premultiplied) {
    uint8_t* p = fImage->pixels.data();
    const size_t count = static_cast<size_t>(fImage->width) * fImage->height;
    const bool little = fImage->littleEndian;
    if (layout == ZGImageRowLayout::kImageOrder && !premultiplied) {
        little ? PremultiplyInPlace<2, 1, 0, 3>(p, count)
               : PremultiplyInPlace<1, 2, 3, 0>(p, count);
    } else if (layout == ZGImageRowLayout::kRGBA && premultiplied) {
        little ? ConvertWords<&RgbaWordToBgra>(p, count) : ConvertWords<&RgbaWordToArgb>(p, count);
    } else if (layout == ZGImageRowLayout::kRGBA) {
        little ? PremultiplyRgbaInto<2, 1, 0, 3>(p, count)
               : PremultiplyRgbaInto<1, 2, 3, 0>(p, count);
    }
    fFinished = true;
}

void ZGImageRowToRGB(const ZGImagePixels& image, uint32_t y, uint8_t* rgb) {
    const uint8_t* p = image.pixels.data() + static_cast<size_t>(y) * image.rowBytes;
    const ChannelOffsets at = OffsetsOf(image.littleEndian);
    for (uint32_t x = 0; x < image.width; ++x, p += 4, rgb += 3) {
        rgb[0] = p[at.r];
        rgb[1] = p[at.g];
        rgb[2] = p[at.b];
    }
}
