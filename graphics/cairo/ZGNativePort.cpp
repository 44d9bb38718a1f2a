/*
 * Wraps the caller's 32-bit pixels in a Cairo image surface and context, and reports the surface's
 * layout to code that reads the pixels directly. The deleter releases the Cairo objects but not
 * the pixel memory, which must outlive the port. Code touching the pixels itself flushes first and
 * marks the port dirty after writing, so that Cairo neither holds back drawing nor keeps stale
 * copies.
 */
#include "graphics/low/ZGNativePort.h"

#include <bit>
#include <cmath>

#include "graphics/cairo/ZGCairoPort.h"

void ZGNativePortDeleter::operator()(ZGNativePort* port) const {
    if (port == nullptr) return;
    if (port->cr != nullptr) cairo_destroy(port->cr);
    if (port->surface != nullptr) cairo_surface_destroy(port->surface);
    delete port;
}

bool ZGNativePortPixelsAreLittleEndian() {
    // Cairo's 32-bit formats hold each pixel as one native-endian word with alpha in the high byte.
    return std::endian::native == std::endian::little;
}

ZGNativePortPtr ZGNativePortCreateForPixels(uint8_t* pixels, uint32_t width, uint32_t height,
                                            uint32_t bytesPerRow, double scale) {
    // Dividing the stride avoids the overflow of width * 4: for a width of 100, 400 bytes pass and
    // 396 give 99 and fail.
    if (pixels == nullptr || width == 0 || height == 0 || width > kZGNativePortMaxSide ||
        height > kZGNativePortMaxSide || bytesPerRow / 4 < width || bytesPerRow % 4 != 0 ||
        !std::isfinite(scale) || !(scale > 0.0)) {
        return nullptr;
    }
    ZGNativePortPtr port(new ZGNativePort);
    port->surface = cairo_image_surface_create_for_data(
        pixels, CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height),
        static_cast<int>(bytesPerRow));
    // Cairo reports failure through an error object, not null; returning early leaves the deleter
    // to destroy it.
    if (cairo_surface_status(port->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    port->cr = cairo_create(port->surface);
    if (cairo_status(port->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    // User (x, y) lands on device (scale * x, height - scale * y): at scale 2 and height 200, y =
    // 0 is the bottom edge and y = 100 the top.
    cairo_matrix_init(&port->base, scale, 0.0, 0.0, -scale, 0.0, static_cast<double>(height));
    cairo_set_matrix(port->cr, &port->base);
    return port;
}

ZGNativePortPixels ZGNativePortGetPixels(const ZGNativePort* port) {
    ZGNativePortPixels pixels;
    if (port == nullptr || port->surface == nullptr ||
        cairo_surface_get_type(port->surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return pixels;
    }
    cairo_surface_t* surface = port->surface;
    pixels.data = cairo_image_surface_get_data(surface);
    pixels.width = static_cast<uint32_t>(cairo_image_surface_get_width(surface));
    pixels.height = static_cast<uint32_t>(cairo_image_surface_get_height(surface));
    pixels.bytesPerRow = static_cast<uint32_t>(cairo_image_surface_get_stride(surface));
    switch (cairo_image_surface_get_format(surface)) {
        case CAIRO_FORMAT_ARGB32:
        case CAIRO_FORMAT_RGB24:
            pixels.bitsPerPixel = 32;
            break;
        case CAIRO_FORMAT_RGB16_565:
            pixels.bitsPerPixel = 16;
            break;
        case CAIRO_FORMAT_A8:
            pixels.bitsPerPixel = 8;
            break;
        default:
            // Zero marks a format without a depth here; the data pointer and sizes stay filled in.
            pixels.bitsPerPixel = 0;
            break;
    }
    return pixels;
}

double ZGNativePortGetScale(const ZGNativePort* port) {
    // Taken from the base matrix, so transforms later set on the context leave it unchanged.
    return port != nullptr ? port->base.xx : 0.0;
}

void ZGNativePortFlush(ZGNativePort* port) {
    if (port != nullptr && port->surface != nullptr) cairo_surface_flush(port->surface);
}

void ZGNativePortMarkDirty(ZGNativePort* port) {
    if (port != nullptr && port->surface != nullptr) cairo_surface_mark_dirty(port->surface);
}
