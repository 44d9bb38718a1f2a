#pragma once

#include <cstdint>
#include <memory>

#include "graphics/low/ZGImagePixels.h"

struct ZGNativePort;

// The native raster image: pixels that the native layer draws from. Its layout is known only to
// the Cairo layer (graphics/cairo/); the rest of the library holds it by pointer and reads its
// pixels as plain ZGImagePixels.
struct ZGNativeImage;

// Releases a native image and its pixels.
struct ZGNativeImageDeleter {
    void operator()(ZGNativeImage* image) const;
};
using ZGNativeImagePtr = std::unique_ptr<ZGNativeImage, ZGNativeImageDeleter>;

// An image over the pixels, which it takes: 4 bytes per pixel, alpha premultiplied, in the native
// order (pixels.littleEndian == ZGNativePortPixelsAreLittleEndian()), rows a multiple of 4 bytes
// and at least width × 4 bytes long. Null, with the pixels left as they were, when the picture
// is empty, is larger than a port may be (kZGNativePortMaxSide a side), has another order or
// layout, or holds fewer than height rows.
ZGNativeImagePtr ZGNativeImageCreateWithPixels(ZGImagePixels&& pixels);
// A copy of the image with pixels of its own; null when the memory cannot be had.
ZGNativeImagePtr ZGNativeImageCreateCopy(const ZGNativeImage& image);
// A snapshot of the port's pixels as they are now (pending drawing finished first): the same
// size, the top row first, with alpha for ports whose pixels have it. Null for a null port or
// one whose pixels are not 4 bytes.
ZGNativeImagePtr ZGNativeImageCreateFromPort(ZGNativePort* port);

// The image's pixels, owned by the image and never to be changed while it lives.
const ZGImagePixels& ZGNativeImageGetPixels(const ZGNativeImage& image);
uint32_t ZGNativeImageGetWidth(const ZGNativeImage& image);
uint32_t ZGNativeImageGetHeight(const ZGNativeImage& image);
// Whether the picture it was made from had an alpha channel.
bool ZGNativeImageHasAlpha(const ZGNativeImage& image);
// Whether every pixel is known to have full alpha: true for snapshots of ports whose pixels all
// do (or have no alpha), false for images made from pixels handed in.
bool ZGNativeImageIsKnownOpaque(const ZGNativeImage& image);

// Draws the image upright into the rectangle (x, y, width, height) of the port's native user
// space as it stands (y up: (x, y) is the image's lower-left corner), blended over what is
// there (a known-opaque image is copied, which gives the same pixels); no context state
// applies. Nothing for a null or unusable port.
void ZGNativeImageDrawInPort(ZGNativePort* port, const ZGNativeImage& image, double x, double y);
