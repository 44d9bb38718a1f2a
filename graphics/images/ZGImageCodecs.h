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
//
// A target may ask for less than the whole picture (least below 1, see ZGImageReduction): a
// decoder that can decode the picture reduced without decoding it whole begins it reduced
// (BeginReduced), holding at least that share of each side; any other decodes it whole.
class ZGImageDecodeTarget {
public:
    // least: the share of the picture's width and of its height that the rows must hold at
    // least, 1 (or more) for the whole picture.
    ZGImageDecodeTarget(ZGImagePixels* image, uint64_t maxPixels, double least = 1.0);
    ~ZGImageDecodeTarget();
    ZGImageDecodeTarget(const ZGImageDecodeTarget&) = delete;
    ZGImageDecodeTarget& operator=(const ZGImageDecodeTarget&) = delete;

    // Whether a picture of that size is within the limits: no side 0 or above kZGImageMaxSide,
    // at most maxPixels pixels.
    bool Accepts(uint64_t width, uint64_t height) const;
    // The byte order of the image's pixels (see ZGImagePixels).
    bool IsLittleEndian() const { return fImage->littleEndian; }
    // The share of each side that the rows must hold at least (see the constructor).
    double GetLeast() const { return fLeast; }
    // False when the size is not accepted; otherwise the image takes that size and rows to fill,
    // in the pixel memory that it already holds when that is large enough.
    bool Begin(uint64_t width, uint64_t height, bool hasAlpha);
    // The same for a picture of pictureWidth × pictureHeight, whose size the limits are checked
    // against, decoded reduced by factor (2, 4 or 8) into rows of width × height, its sides
    // divided by factor and rounded up (false for any other size): each pixel stands for
    // factor × factor of the picture's, from its top left corner, the last ones of a side for
    // what is left.
    bool BeginReduced(uint64_t pictureWidth, uint64_t pictureHeight, uint32_t factor,
                      uint64_t width, uint64_t height, bool hasAlpha);
    // The size of the picture begun, reduced or not, and the factor it was reduced by (1 for the
    // whole picture); 0 × 0 and 1 before Begin.
    uint32_t GetPictureWidth() const { return fPictureWidth; }
    uint32_t GetPictureHeight() const { return fPictureHeight; }
    uint32_t GetFactor() const { return fFactor; }
    // The row y (top row 0) of the size begun.
    uint8_t* Row(uint32_t y);
    // The rows were written in the given layout; with colour components already multiplied by
    // alpha they are at most reordered.
    void Finish(ZGImageRowLayout layout, bool premultiplied);

private:
    ZGImagePixels* fImage;
    uint64_t fMaxPixels;
    double fLeast;
    uint32_t fPictureWidth = 0;
    uint32_t fPictureHeight = 0;
    uint32_t fFactor = 1;
    bool fFinished = false;
};

// Decoders over a whole file in memory; false when the bytes do not hold a picture they can read
// within the target's limits. Only the JPEG decoder decodes reduced (libjpeg's scaled decode).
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
