#pragma once

#include <cairo.h>

#include "graphics/low/ZGNativeImage.h"

// The image's layout, for the Cairo layer only: a Cairo image surface over the image's own
// pixels, which the surface never writes.
struct ZGNativeImage {
    ZGImagePixels pixels;
    cairo_surface_t* surface = nullptr;  // owned reference
    // Every pixel's alpha is full, as far as is known: such an image is copied rather than
    // blended when it is drawn upright (the same pixels, at a fraction of the cost).
    bool opaque = false;
};

// Fills the rectangle (0, 0, width, height) of the current user space with the image, upright
// (its top row at y = height, since user space is y up), sampled with the filter and seen
// through alpha with the current operator. Outside its pixels the edge pixels are repeated, so
// that a scaled image keeps sharp edges.
void ZGCairoPaintImage(cairo_t* cr, const ZGNativeImage& image, cairo_filter_t filter,
                       double alpha);
