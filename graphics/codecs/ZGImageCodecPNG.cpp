// PNG through libpng's own reader and writer. Samples are taken as the file stores them: 16-bit
// components cut to their high byte, smaller depths spread over 0…255, palettes, grey and
// transparency chunks turned into 8-bit colours with alpha, and no gamma applied whatever the
// file's gAMA, sRGB or iCCP chunks say (libpng's simplified reader would treat 16-bit data as
// linear light). Pictures are written as 8-bit RGB.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "graphics/images/ZGImageCodecs.h"

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Errors end the reading or writing through the jump buffer without a message; warnings are
// dropped.
[[noreturn]] void FailSilently(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void WarnNothing(png_structp, png_const_charp) {}

// A whole file in memory that libpng reads through; reading past its end is an error.
struct PngInput {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromInput(png_structp png, png_bytep to, png_size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->size - input->at) png_error(png, "read beyond the end of the file");
    std::memcpy(to, input->data + input->at, length);
    input->at += length;
}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() {
        if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
    }
};

// The chunks up to the pixels, the header among them. Kept apart from anything with a
// destructor, since a libpng error jumps out of it; so is ReadPixels.
bool ReadHeader(png_structp png, png_infop info, PngInput* input) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_read_fn(png, input, &ReadFromInput);
    png_read_info(png, info);
    return true;
}

// Every row of the picture whose size the target has begun, as 4 bytes per pixel in the target's
// byte order (alpha 255 where the file has none), through every pass of an interlaced file.
// libpng applies no gamma unless asked to.
bool ReadPixels(png_structp png, png_infop info, bool hasAlpha, ZGImageDecodeTarget* target) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (target->IsLittleEndian()) {
        png_set_bgr(png);
        if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else if (hasAlpha) {
        png_set_swap_alpha(png);
    } else {
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t{png_get_image_width(png, info)} * 4) return false;
    // Each pass puts its pixels into the rows at their places.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, target->Row(y), nullptr);
    }
    return true;
}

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
    PngInput input{data, size, 0};
    ReadStructs structs;
    structs.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &FailSilently, &WarnNothing);
    if (structs.png == nullptr) return false;
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr || !ReadHeader(structs.png, structs.info, &input)) return false;
    const bool hasAlpha =
        (png_get_color_type(structs.png, structs.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
        png_get_valid(structs.png, structs.info, PNG_INFO_tRNS) != 0;
    // The declared size is checked here, before libpng or the target allocates rows.
    if (!target->Begin(png_get_image_width(structs.png, structs.info),
                       png_get_image_height(structs.png, structs.info), hasAlpha) ||
        !ReadPixels(structs.png, structs.info, hasAlpha, target)) {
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
