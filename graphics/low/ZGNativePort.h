#pragma once

#include <cstdint>
#include <memory>

// The native drawing port: the surface that a ZGContext draws into, together with the platform's
// drawing state over it. Its layout is known only to the Cairo layer (graphics/cairo/); the rest of
// the library holds it by pointer.
struct ZGNativePort;

// Releases a port: its drawing state and its surface, never the pixel memory it was made over.
struct ZGNativePortDeleter {
    void operator()(ZGNativePort* port) const;
};
using ZGNativePortPtr = std::unique_ptr<ZGNativePort, ZGNativePortDeleter>;

// The largest width or height of a port in pixels.
inline constexpr uint32_t kZGNativePortMaxSide = 32767;

// The pixel layout of a port, as a borrowed bitmap reads it.
struct ZGNativePortPixels {
    uint8_t* data = nullptr;    // the first byte of the top row
    uint32_t width = 0;         // pixels
    uint32_t height = 0;        // pixels
    uint32_t bitsPerPixel = 0;  // 8, 16 or 32; 0 for a layout a bitmap cannot open
    uint32_t bytesPerRow = 0;
};

// Whether the native layer stores a 32-bit pixel in memory as the bytes blue, green, red, alpha
// (true on little-endian hosts); otherwise as alpha, red, green, blue. Ports draw in this order
// only.
bool ZGNativePortPixelsAreLittleEndian();

// A port drawing into width × height pixels of 4 bytes (alpha premultiplied, in the native order
// above) at pixels, rows of bytesPerRow bytes, the top row first. Its native user space is y up:
// (0, 0) is the lower-left corner and one unit is scale pixels. The memory is not owned and must
// outlive the port. Null when pixels is null, a side is 0 or above kZGNativePortMaxSide, the rows
// are shorter than width × 4 bytes or not a multiple of 4, scale is not a finite number above 0,
// or the native layer refuses.
ZGNativePortPtr ZGNativePortCreateForPixels(uint8_t* pixels, uint32_t width, uint32_t height,
                                            uint32_t bytesPerRow, double scale);

// The pixel layout of the port's surface; all zero for a null port or a surface without pixel
// memory.
ZGNativePortPixels ZGNativePortGetPixels(const ZGNativePort* port);

// The pixels per unit of the port's native user space (the scale it was made with); 0 for a null
// port.
double ZGNativePortGetScale(const ZGNativePort* port);

// Finishes the drawing pending on the port, so that its memory can be read (nothing for null).
void ZGNativePortFlush(ZGNativePort* port);
// Tells the port that its memory was written directly (nothing for null).
void ZGNativePortMarkDirty(ZGNativePort* port);
