// Image files as documents and bundles name them: every format the readers know, chosen by the
// bytes. Input: the file's bytes. A picture that reads must be whole and premultiplied, and
// must come back the same through a PNG written from it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/images/ZGImageFile.h"

namespace {

// Small enough that no input makes the fuzzer allocate much; the limit itself is what is tried.
constexpr uint64_t kMaxPixels = 1u << 20;

void Check(bool condition) {
    if (!condition) std::abort();
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZGImagePixels image;
    image.littleEndian = size > 0 && (data[size - 1] & 1) != 0;
    if (!ZGImageFile::ReadFromMemory(data, size, &image, kMaxPixels)) {
        Check(image.IsEmpty() && image.pixels.empty());
        return 0;
    }
    CheckWhole(image);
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
