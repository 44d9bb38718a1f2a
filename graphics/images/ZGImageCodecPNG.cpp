// PNG through libpng: its simplified reader (palettes, grey, transparency chunks and 16-bit
// components all come out as 8-bit colours with alpha, in the image's byte order) and its writer
// for 8-bit RGB.
#include <png.h>

#include <csetjmp>

#include "graphics/images/ZGImageCodecs.h"

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Errors end the write through the jump buffer without a message; warnings are dropped.
[[noreturn]] void FailSilently(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void WarnNothing(png_structp, png_const_charp) {}

// libpng 1.6 writes with 5669 pixels per metre what 144 dots per inch are.
constexpr png_uint_32 kPixelsPerMetreHighResolution = 5669;

// Kept apart from anything with a destructor, since a libpng error jumps out of it.
bool WriteRows(png_structp png, png_infop info, const ZGImagePixels& image, bool highResolution,
               png_bytep rgb, std::vector<uint8_t>* bytes) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, bytes, &AppendToVector, &FlushNothing);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (highResolution) {
        png_set_pHYs(png, info, kPixelsPerMetreHighResolution, kPixelsPerMetreHighResolution,
                     PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) {
        ZGImageRowToRGB(image, y, rgb);
        png_write_row(png, rgb);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool ZGImageDecodePNG(const uint8_t* data, size_t size, ZGImageDecodeTarget* target) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return false;
    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = target->IsLittleEndian() ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    if (!target->Begin(png.width, png.height, hasAlpha)) {
        png_image_free(&png);
        return false;
    }
    if (!png_image_finish_read(&png, nullptr, target->Row(0), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    // The reader gives colours not multiplied by alpha; without alpha every pixel is opaque.
    target->Finish(ZGImageRowLayout::kImageOrder, !hasAlpha);
    return true;
}

bool ZGImageEncodePNG(const ZGImagePixels& image, bool highResolution,
                      std::vector<uint8_t>* bytes) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &FailSilently, &WarnNothing);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> rgb(static_cast<size_t>(image.width) * 3);
    const bool written =
        info != nullptr && WriteRows(png, info, image, highResolution, rgb.data(), bytes);
    png_destroy_write_struct(&png, &info);
    return written;
}
