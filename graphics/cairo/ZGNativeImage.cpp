#include "graphics/low/ZGNativeImage.h"

#include <cstring>
#include <new>
#include <utility>

#include "graphics/cairo/ZGCairoImage.h"
#include "graphics/cairo/ZGCairoPort.h"
#include "graphics/cairo/ZGCairoState.h"

namespace {

// Whether Cairo can draw from the pixels as they are laid out.
bool IsDrawableLayout(const ZGImagePixels& pixels) {
    return !pixels.IsEmpty() && pixels.width <= kZGNativePortMaxSide &&
           pixels.height <= kZGNativePortMaxSide &&
           pixels.littleEndian == ZGNativePortPixelsAreLittleEndian() && pixels.rowBytes % 4 == 0 &&
           pixels.rowBytes / 4 >= pixels.width &&
           pixels.pixels.size() / pixels.rowBytes >= pixels.height;
}

// Whether the native-order pixels (alpha in the high byte of each 32-bit word) all have full
// alpha. The words are ANDed together so that the loop stays a plain vector reduction.
bool IsRowOpaque(const uint8_t* pixels, uint32_t width) {
    uint32_t all = 0xFFFFFFFFu;
    for (uint32_t x = 0; x < width; ++x) {
        uint32_t word;
        std::memcpy(&word, pixels + static_cast<size_t>(x) * 4, sizeof word);
        all &= word;
    }
    return (all >> 24) == 0xFFu;
}

}  // namespace

void ZGNativeImageDeleter::operator()(ZGNativeImage* image) const {
    if (image == nullptr) return;
    if (image->surface != nullptr) cairo_surface_destroy(image->surface);
    delete image;
}

ZGNativeImagePtr ZGNativeImageCreateWithPixels(ZGImagePixels&& pixels) {
    if (!IsDrawableLayout(pixels)) return nullptr;
    ZGNativeImagePtr image(new ZGNativeImage);
    image->pixels = std::move(pixels);
    ZGImagePixels& own = image->pixels;
    image->surface = cairo_image_surface_create_for_data(
        own.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(own.width),
        static_cast<int>(own.height), static_cast<int>(own.rowBytes));
    if (cairo_surface_status(image->surface) != CAIRO_STATUS_SUCCESS) {
        pixels = std::move(own);
        return nullptr;
    }
    return image;
}

ZGNativeImagePtr ZGNativeImageCreateCopy(const ZGNativeImage& image) {
    ZGImagePixels copy;
    try {
        copy = image.pixels;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ZGNativeImagePtr made = ZGNativeImageCreateWithPixels(std::move(copy));
    if (made != nullptr) made->opaque = image.opaque;
    return made;
}

ZGNativeImagePtr ZGNativeImageCreateFromPort(ZGNativePort* port) {
    if (port == nullptr || port->surface == nullptr ||
        cairo_surface_get_type(port->surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return nullptr;
    }
    cairo_surface_t* surface = port->surface;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (data == nullptr || width <= 0 || height <= 0) return nullptr;

    ZGImagePixels pixels;
    pixels.width = static_cast<uint32_t>(width);
    pixels.height = static_cast<uint32_t>(height);
    pixels.rowBytes = pixels.width * 4;
    pixels.littleEndian = ZGNativePortPixelsAreLittleEndian();
    pixels.hasAlpha = format == CAIRO_FORMAT_ARGB32;
    // Reserved, not resized: every byte is copied in, and zeroing the whole picture first
    // would cost as much again as the copy.
    try {
        pixels.pixels.reserve(static_cast<size_t>(pixels.rowBytes) * pixels.height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // A pixel without alpha leaves its alpha byte undefined: it is made opaque.
    const size_t alphaAt = pixels.littleEndian ? 3 : 0;
    // Whether every alpha is full is looked at while each row is fresh in the cache: the
    // snapshot is drawn far more often than it is taken, and an opaque one is drawn by a copy.
    bool opaque = true;
    for (uint32_t row = 0; row < pixels.height; ++row) {
        const unsigned char* from = data + static_cast<size_t>(row) * static_cast<size_t>(stride);
        pixels.pixels.insert(pixels.pixels.end(), from, from + pixels.rowBytes);
        uint8_t* to = pixels.pixels.data() + static_cast<size_t>(row) * pixels.rowBytes;
        if (!pixels.hasAlpha) {
            for (uint32_t x = 0; x < pixels.width; ++x) to[x * 4 + alphaAt] = 0xFF;
        } else if (opaque) {
            opaque = IsRowOpaque(to, pixels.width);
        }
    }
    ZGNativeImagePtr image = ZGNativeImageCreateWithPixels(std::move(pixels));
    if (image != nullptr) image->opaque = opaque;
    return image;
}

const ZGImagePixels& ZGNativeImageGetPixels(const ZGNativeImage& image) {
    return image.pixels;
}

uint32_t ZGNativeImageGetWidth(const ZGNativeImage& image) {
    return image.pixels.width;
}

uint32_t ZGNativeImageGetHeight(const ZGNativeImage& image) {
    return image.pixels.height;
}

bool ZGNativeImageHasAlpha(const ZGNativeImage& image) {
    return image.pixels.hasAlpha;
}

bool ZGNativeImageIsKnownOpaque(const ZGNativeImage& image) {
    return image.opaque;
}

void ZGCairoPaintImage(cairo_t* cr, const ZGNativeImage& image, cairo_filter_t filter,
                       double alpha) {
    const double width = image.pixels.width;
    const double height = image.pixels.height;
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    // Image rows run downwards: the picture is flipped onto the y-up user space.
    cairo_translate(cr, 0.0, height);
    cairo_scale(cr, 1.0, -1.0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filter);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_rectangle(cr, 0.0, 0.0, width, height);
    if (alpha >= 1.0) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_set_matrix(cr, &user);
}

void ZGNativeImageDrawInPort(ZGNativePort* port, const ZGNativeImage& image, double x, double y) {
    if (port == nullptr || port->cr == nullptr || cairo_status(port->cr) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    cairo_t* cr = port->cr;
    ZGCairoSavedState saved(cr);
    if (!ZGCairoConcatMatrix(cr, ZGAffineTransformMakeTranslation(x, y))) return;
    // Over an opaque picture, blending gives back the picture itself, edges and clip included
    // (Cairo's source operator is bounded by the shape): a copy shows the same pixels and
    // skips reading the target.
    if (image.opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    ZGCairoPaintImage(cr, image, CAIRO_FILTER_GOOD, 1.0);
}
