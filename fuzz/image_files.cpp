// Image files as documents and bundles name them: every format the readers know, chosen by the
// bytes. Input: the file's bytes. A picture that reads must be whole and premultiplied, must
// come back the same through a PNG written from it, and, read in the native order, must become
// a counted native image that draws scaled into a small bitmap. It is read into an image that
// held another picture, whose pixels (not premultiplied) must all be overwritten. Read again
// reduced to a share that its middle byte chooses, it must read as well, telling the picture's
// own size, with sides divided by the factor told and rounded up.
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/low/ZGNativeImage.h"
#include "graphics/low/ZGNativePort.h"

namespace {

// Small enough that no input makes the fuzzer allocate much; the limit itself is what is tried.
constexpr uint64_t kMaxPixels = 1u << 20;

void CheckWhole(const ZGImagePixels& image) {
    Check(image.width > 0 && image.height > 0);
    Check(uint64_t{image.width} * image.height <= kMaxPixels);
    Check(image.rowBytes == image.width * 4);
    Check(image.pixels.size() == size_t{image.rowBytes} * image.height);
    const int alpha = image.littleEndian ? 3 : 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int c = 0; c < 4; ++c) Check(image.pixels[i + c] <= image.pixels[i + alpha]);
    }
}

// The picture as the images hold it: a native image over the same pixels, counted while it
// lives, that draws into a bitmap whatever its size.
void CheckNativeImage(const ZGImagePixels& image) {
    const uint32_t count = ZGImage::GetImageGlobalCount();
    ZGImagePixels pixels = image;
    ZGNativeImageRef native =
        ZGImage::LowAdoptNativeImage(ZGNativeImageCreateWithPixels(std::move(pixels)));
    Check(native != nullptr);
    Check(ZGImage::GetImageGlobalCount() == count + 1);
    Check(ZGNativeImageGetPixels(*native).pixels == image.pixels);
    // A port at a quarter scale, so that the picture is sampled down.
    std::vector<uint8_t> target(8 * 8 * 4);
    const ZGNativePortPtr port = ZGNativePortCreateForPixels(target.data(), 8, 8, 8 * 4, 0.25);
    Check(port != nullptr);
    ZGNativeImageDrawInPort(port.get(), *native, -1, -1);
    native.reset();
    Check(ZGImage::GetImageGlobalCount() == count);
}

// The bytes read reduced, the whole read having given image.
void CheckReduced(const uint8_t* data, size_t size, const ZGImagePixels& image) {
    constexpr double kShares[] = {0.1, 0.2, 0.3, 0.6};
    ZGImageReduction reduction;
    reduction.least = kShares[data[size / 2] % 4];
    ZGImagePixels reduced;
    reduced.littleEndian = image.littleEndian;
    Check(ZGImageFile::ReadReducedFromMemory(data, size, &reduced, &reduction, kMaxPixels));
    Check(reduction.pictureWidth == image.width && reduction.pictureHeight == image.height);
    const uint32_t factor = reduction.factor;
    Check(factor == 1 || factor == 2 || factor == 4 || factor == 8);
    Check(reduced.width == (image.width + factor - 1) / factor);
    Check(reduced.height == (image.height + factor - 1) / factor);
    Check(reduced.width >= reduction.least * image.width);
    Check(reduced.height >= reduction.least * image.height);
    CheckWhole(reduced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZGImagePixels image;
    image.littleEndian = size > 0 && (data[size - 1] & 1) != 0;
    // 64 × 64 pixels of colour 255 over alpha 0, which no premultiplied picture holds.
    image.width = image.height = 64;
    image.rowBytes = 64 * 4;
    image.pixels.assign(size_t{image.rowBytes} * image.height, 0xFF);
    for (size_t i = image.littleEndian ? 3 : 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 0;
    }
    if (!ZGImageFile::ReadFromMemory(data, size, &image, kMaxPixels)) {
        Check(image.IsEmpty() && image.pixels.empty());
        return 0;
    }
    CheckWhole(image);
    CheckReduced(data, size, image);
    if (image.littleEndian == ZGNativePortPixelsAreLittleEndian()) CheckNativeImage(image);
    std::vector<uint8_t> png;
    Check(ZGImageFile::Encode(image, kZGImageFilePNG, 1, false, &png));
    ZGImagePixels again;
    again.littleEndian = image.littleEndian;
    Check(ZGImageFile::ReadFromMemory(png.data(), png.size(), &again, kMaxPixels));
    Check(again.width == image.width && again.height == image.height);
    const int alpha = image.littleEndian ? 3 : 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (i % 4 != static_cast<size_t>(alpha)) Check(again.pixels[i] == image.pixels[i]);
    }
    return 0;
}
