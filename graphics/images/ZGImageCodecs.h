#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/images/ZGImageFile.h"

// The pieces that ZGImageFile shares with its decoders and encoders. The decoders and encoders
// are the only code over the image libraries, one source file per library in graphics/codecs/;
// the rest of the library reaches them through this interface alone. None of them logs; each
// reports failure by its result.

// How a decoder laid out the rows it wrote: red, green, blue, alpha in memory, or already the
// image's own byte order.
enum class ZGImageRowLayout { kRGBA, kImageOrder };

// What a decoder writes into. Begin checks the declared size against the limits before anything
// is allocated and then gives rows of 4 bytes per pixel that the decoder fills whole, either as
// RGBA or straight in the image's byte order, before Finish turns them in place into the image's
// premultiplied pixels. An image left unfinished is cleared when the target goes.
class ZGImageDecodeTarget {
public:
    ZGImageDecodeTarget(ZGImagePixels* image, uint64_t maxPixels);
    ~ZGImageDecodeTarget();
    ZGImageDecodeTarget(const ZGImageDecodeTarget&) = delete;
    ZGImageDecodeTarget& operator=(const ZGImageDecodeTarget&) = delete;

    // Whether a picture of that size is within the limits: no side 0 or above kZGImageMaxSide,
    // at most maxPixels pixels.
    bool Accepts(uint64_t width, uint64_t height) const;
    // The byte order of the image's pixels (see ZGImagePixels).
    bool IsLittleEndian() const { return fImage->littleEndian; }
    // False when the size is not accepted; otherwise the image takes that size and rows to fill,
    // in the pixel memory that it already holds when that is large enough.
    bool Begin(uint64_t width, uint64_t height, bool hasAlpha);
    // The row y (top row 0) of the size begun.
    uint8_t* Row(uint32_t y);
    // The rows were written in the given layout; with colour components already multiplied by
    // alpha they are at most reordered.
    void Finish(ZGImageRowLayout layout, bool premultiplied);

private:
    ZGImagePixels* fImage;
    uint64_t fMaxPixels;
    bool fFinished = false;
};

// Decoders over a whole file in memory; false when the bytes do not hold a picture they can read
// within the target's limits.
bool ZGImageDecodePNG(const uint8_t* data, size_t size, ZGImageDecodeTarget* target);
bool ZGImageDecodeJPEG(const uint8_t* data, size_t size, ZGImageDecodeTarget* target);
bool ZGImageDecodeTIFF(const uint8_t* data, size_t size, ZGImageDecodeTarget* target);
// The other raster formats, through the system's image loader that the file's signature names;
// false for a file that no raster signature matches.
bool ZGImageDecodeOther(const uint8_t* data, size_t size, ZGImageDecodeTarget* target);

// The red, green and blue bytes of row y of the image, read through its byte-order flag, into
// rgb (width × 3 bytes).
void ZGImageRowToRGB(const ZGImagePixels& image, uint32_t y, uint8_t* rgb);

// Encoders of a checked, non-empty picture into bytes (appended to an empty vector).
bool ZGImageEncodePNG(const ZGImagePixels& image, bool highResolution, std::vector<uint8_t>* bytes);
bool ZGImageEncodeJPEG(const ZGImagePixels& image, int quality, bool highResolution,
                       std::vector<uint8_t>* bytes);
bool ZGImageEncodeTIFF(const ZGImagePixels& image, bool highResolution,
                       std::vector<uint8_t>* bytes);
