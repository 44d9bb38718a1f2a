// JPEG through libjpeg(-turbo): decoded straight into the image's byte order (CMYK and YCCK
// converted to RGB on the way), whole or reduced by libjpeg's scaled decode, encoded from the
// image's 4-byte pixels, whose alpha byte libjpeg skips, with a JFIF density in dots per inch.
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>

#include "graphics/images/ZGImageCodecs.h"

namespace {

// A libjpeg error manager that jumps back instead of printing and exiting.
struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1);
}

// libjpeg pads a file that ends early with grey and only warns; such a file is refused here
// like any other broken one. Other warnings pass unprinted.
void FailOnEarlyEnd(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JumpOnError(info);
}

void OutputNothing(j_common_ptr) {}

void InstallJumpingErrors(JumpingErrors* errors) {
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = &JumpOnError;
    errors->manager.emit_message = &FailOnEarlyEnd;
    errors->manager.output_message = &OutputNothing;
}

// Most CMYK JPEG files come from Adobe applications, which store the components inverted.
void CmykRowToRgba(const JSAMPLE* cmyk, uint32_t width, bool inverted, uint8_t* rgba) {
    for (uint32_t x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
        // The light each component lets through, 255 for no ink.
        const unsigned int k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned int light = inverted ? cmyk[c] : 255u - cmyk[c];
            rgba[c] = static_cast<uint8_t>((light * k + 127) / 255);
        }
        rgba[3] = 255;
    }
}

// libjpeg's scaled decodes that are cheaper than the whole one, smallest first: each block of
// 8 × 8 samples goes through a reduced inverse DCT into 1 × 1, 2 × 2 or 4 × 4 pixels.
constexpr unsigned int kReducedScaleDenominators[] = {8, 4, 2};

// Sets the decompressor's scale to the smallest of those decodes whose output holds at least
// least × the picture's width and height (libjpeg rounds the output's sides up) and fewer pixels
// than the picture, else to the whole picture, always when least is 1 or more. The output size is
// then the decompressor's output_width × output_height.
void ChooseScale(jpeg_decompress_struct* jpeg, double least) {
    if (least < 1.0) {
        for (const unsigned int denominator : kReducedScaleDenominators) {
            jpeg->scale_num = 1;
            jpeg->scale_denom = denominator;
            jpeg_calc_output_dimensions(jpeg);
            // A picture of a few pixels, rounded up, may be reduced to its own size: its whole
            // decode is then as small and exact.
            const bool smaller = uint64_t{jpeg->output_width} * jpeg->output_height <
                                 uint64_t{jpeg->image_width} * jpeg->image_height;
            if (smaller && jpeg->output_width >= least * jpeg->image_width &&
                jpeg->output_height >= least * jpeg->image_height) {
                return;
            }
        }
    }
    jpeg->scale_num = 1;
    jpeg->scale_denom = 1;
    jpeg_calc_output_dimensions(jpeg);
}

// Kept apart from anything with a destructor, since a libjpeg error jumps out of it. The row
// buffer of CMYK pictures belongs to the decompressor. *layout tells how the rows were written.
// The reduced decode differs from the whole one by its scale alone, so that both convert the
// colours alike.
bool DecodeRows(jpeg_decompress_struct* jpeg, JumpingErrors* errors, const uint8_t* data,
                size_t size, ZGImageDecodeTarget* target, ZGImageRowLayout* layout) {
    if (setjmp(errors->jump) != 0) return false;
    jpeg_create_decompress(jpeg);
    jpeg_mem_src(jpeg, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(jpeg, TRUE) != JPEG_HEADER_OK) return false;
    const bool cmyk = jpeg->jpeg_color_space == JCS_CMYK || jpeg->jpeg_color_space == JCS_YCCK;
    // libjpeg fills the fourth byte of its extended RGB spaces with 255.
    const J_COLOR_SPACE imageOrder = target->IsLittleEndian() ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg->out_color_space = cmyk ? JCS_CMYK : imageOrder;
    *layout = cmyk ? ZGImageRowLayout::kRGBA : ZGImageRowLayout::kImageOrder;
    ChooseScale(jpeg, target->GetLeast());
    if (!target->BeginReduced(jpeg->image_width, jpeg->image_height, jpeg->scale_denom,
                              jpeg->output_width, jpeg->output_height, false)) {
        return false;
    }
    jpeg_start_decompress(jpeg);
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk) {
        cmykRow = (*jpeg->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(jpeg), JPOOL_IMAGE,
                                             jpeg->output_width * 4, 1);
    }
    while (jpeg->output_scanline < jpeg->output_height) {
        uint8_t* row = target->Row(jpeg->output_scanline);
        if (cmyk) {
            jpeg_read_scanlines(jpeg, cmykRow, 1);
            CmykRowToRgba(cmykRow[0], jpeg->output_width, jpeg->saw_Adobe_marker, row);
        } else {
            JSAMPROW rows[1] = {row};
            jpeg_read_scanlines(jpeg, rows, 1);
        }
    }
    jpeg_finish_decompress(jpeg);
    return true;
}

// libjpeg's 16-bit density fields and unit 1 (dots per inch).
constexpr UINT16 kDotsPerInch = 72;
constexpr UINT16 kDotsPerInchHighResolution = 144;

bool EncodeRows(jpeg_compress_struct* jpeg, JumpingErrors* errors, const ZGImagePixels& image,
                int quality, bool highResolution, unsigned char** out, unsigned long* outSize) {
    if (setjmp(errors->jump) != 0) return false;
    jpeg_create_compress(jpeg);
    jpeg_mem_dest(jpeg, out, outSize);
    jpeg->image_width = image.width;
    jpeg->image_height = image.height;
    jpeg->input_components = 4;
    jpeg->in_color_space = image.littleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(jpeg);
    jpeg_set_quality(jpeg, quality, TRUE);
    jpeg->write_JFIF_header = TRUE;
    jpeg->density_unit = 1;
    jpeg->X_density = jpeg->Y_density = highResolution ? kDotsPerInchHighResolution : kDotsPerInch;
    jpeg_start_compress(jpeg, TRUE);
    while (jpeg->next_scanline < jpeg->image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(
            image.pixels.data() + static_cast<size_t>(jpeg->next_scanline) * image.rowBytes)};
        jpeg_write_scanlines(jpeg, rows, 1);
    }
    jpeg_finish_compress(jpeg);
    return true;
}

}  // namespace

bool ZGImageDecodeJPEG(const uint8_t* data, size_t size, ZGImageDecodeTarget* target) {
    jpeg_decompress_struct jpeg{};
    JumpingErrors errors{};
    InstallJumpingErrors(&errors);
    jpeg.err = &errors.manager;
    ZGImageRowLayout layout = ZGImageRowLayout::kRGBA;
    const bool decoded = DecodeRows(&jpeg, &errors, data, size, target, &layout);
    jpeg_destroy_decompress(&jpeg);
    // Every pixel is opaque.
    if (decoded) target->Finish(layout, true);
    return decoded;
}

bool ZGImageEncodeJPEG(const ZGImagePixels& image, int quality, bool highResolution,
                       std::vector<uint8_t>* bytes) {
    jpeg_compress_struct jpeg{};
    JumpingErrors errors{};
    InstallJumpingErrors(&errors);
    jpeg.err = &errors.manager;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool encoded = EncodeRows(&jpeg, &errors, image, quality, highResolution, &out, &outSize);
    jpeg_destroy_compress(&jpeg);
    if (encoded) bytes->assign(out, out + outSize);
    std::free(out);
    return encoded;
}
