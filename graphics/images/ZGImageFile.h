#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/low/ZGImagePixels.h"
#include "kernel/files/ZKFileReplaceSync.h"

class ZKFilePath;

// The formats that images are saved in.
using ZGImageFileFormat = uint32_t;
inline constexpr ZGImageFileFormat kZGImageFileJPEG = 1;
inline constexpr ZGImageFileFormat kZGImageFilePNG = 2;
inline constexpr ZGImageFileFormat kZGImageFileTIFF = 3;

// The largest picture the readers accept, checked against the size a file declares before any
// pixel memory is taken (a small file can declare a huge picture): at most this many pixels and
// at most kZGImageMaxSide pixels on either side, the largest native image.
inline constexpr uint64_t kZGImageMaxPixels = 100'000'000;
inline constexpr uint32_t kZGImageMaxSide = 32767;
// The largest image file that is read at all.
inline constexpr uint64_t kZGImageMaxFileBytes = 1ull << 30;

// A read of a picture file that needs only part of its pixels, for a copy drawn much smaller than
// the picture (see ZGImageFile::ReadReducedFromPath).
struct ZGImageReduction {
    // Asked: the share of the picture's width and of its height that the pixels read must hold
    // at least; 1 (or more) for the whole picture.
    double least = 1.0;
    // Told: the size of the picture that the file holds, whatever size the read gave it; 0 × 0
    // when the read failed.
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    // Told: by how much the read reduced the picture's sides, 1 when whole: the pixel read at
    // (x, y) stands for factor × factor of the picture's from (x × factor, y × factor) (rows
    // down), the last ones of a side that factor does not divide for what is left of it.
    uint32_t factor = 1;

    // What a failed read tells: no picture, not reduced.
    void ClearTold() {
        pictureWidth = pictureHeight = 0;
        factor = 1;
    }
};

// Reading and writing image files over plain pixels. Reading picks the decoder by the bytes the
// file starts with, never by its name: PNG, JPEG (CMYK converted to RGB) and TIFF through their
// own libraries, the raster formats GIF, BMP, ICO, PNM, XPM, XBM and Targa through the system's
// image loaders; any other file, a drawing (SVG) among them, is no picture. Only the first
// picture of a file is read; orientation tags are not applied; palettes and grey become RGB,
// 16-bit components are cut to their high byte, and samples are taken as stored, without gamma.
//
// Failures are told by the false result alone: nothing is logged and the picture is left empty.
// Reading runs on the main thread. Encode and WriteToPath keep no state of their own (each call
// has its own encoder, and the file layer's calls are per file), so they run on any thread: the
// export's picture workers write the pages drawn on the main thread from theirs.
class ZGImageFile {
public:
    // Reads the image file at the path into image, in the byte order that image->littleEndian
    // names. Only an existing regular file is opened (a FIFO or device would block); a file above
    // kZGImageMaxFileBytes, or a picture declared above maxPixels pixels or kZGImageMaxSide on a
    // side, is refused before its pixels are allocated. False, with image empty, on any failure.
    // An image that already holds a picture lends its pixel memory to the new one.
    static bool ReadFromPath(const ZKFilePath& path, ZGImagePixels* image,
                             uint64_t maxPixels = kZGImageMaxPixels);
    // The same over the bytes of a file held in memory.
    static bool ReadFromMemory(const void* data, size_t size, ZGImagePixels* image,
                               uint64_t maxPixels = kZGImageMaxPixels);
    // Reads as ReadFromPath, reduced where the format allows it without decoding the whole
    // picture: a JPEG is decoded at 1/8, 1/4 or 1/2 of its width and height (libjpeg's scaled
    // decode, which works block by block and never holds the whole picture), the smallest of
    // them that holds at least reduction->least of each side (its sides rounded up); every other
    // format, and a least above 1/2, is read whole. The colours (CMYK converted) and the
    // orientation (no tag applied) are those of the whole read, and the limits apply to the
    // picture's own size, which reduction receives, as they apply to a whole read.
    static bool ReadReducedFromPath(const ZKFilePath& path, ZGImagePixels* image,
                                    ZGImageReduction* reduction,
                                    uint64_t maxPixels = kZGImageMaxPixels);
    // The same over the bytes of a file held in memory.
    static bool ReadReducedFromMemory(const void* data, size_t size, ZGImagePixels* image,
                                      ZGImageReduction* reduction,
                                      uint64_t maxPixels = kZGImageMaxPixels);

    // The file bytes of the picture in that format, read through its byte-order flag, into
    // bytes (emptied first). Only red, green and blue are written, as they are in memory (a
    // premultiplied pixel thus shows over black); alpha never is. JPEG: quality as JpegQuality
    // says, JFIF density 144 dots per inch with highResolution, else 72. PNG: 8-bit RGB; with
    // highResolution a pHYs of 5669 pixels per metre (144 dpi); the quality is not used. TIFF:
    // 8-bit RGB, resolution 144 dpi with highResolution, else 72. False for an empty picture,
    // pixels shorter than height × rowBytes, rows shorter than width × 4 bytes, another format,
    // or a failed encoding.
    static bool Encode(const ZGImagePixels& image, ZGImageFileFormat format, double quality,
                       bool highResolution, std::vector<uint8_t>* bytes);
    // Encodes as Encode, then puts a file with those bytes in place of the one at the path in one
    // step: the bytes go to a new file beside it that replaces it only once written whole, so a
    // failed save leaves the old file as it was. The new file is written through to the disk
    // before it takes the old one's place unless sync says not to (pictures that can be made
    // again, written by the hundred). False when encoding or writing fails (the file layer logs
    // its own failures).
    static bool WriteToPath(const ZKFilePath& path, const ZGImagePixels& image,
                            ZGImageFileFormat format, double quality, bool highResolution,
                            ZKFileReplaceSync sync = ZKFileReplaceSync::kWriteThrough);

    // The JPEG quality of a compression quality: round(quality × 100) limited to 1…100 (a
    // quality not a number gives 1).
    static int JpegQuality(double quality);
};
